# Lumivar: bootstrap → configure → build → run / test.
# `make run` and `make test` each do all set-up on a fresh Debian 12 machine.

BUILD_DIR   ?= build
DEBUG_DIR   ?= build-debug
FUZZ_DIR    ?= build-fuzz
TSAN_DIR    ?= build-tsan
BUILD_TYPE  ?= Release
GENERATOR   := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
JOBS        ?= $(shell nproc 2>/dev/null || echo 2)
RUN_ARGS    ?=

.PHONY: all build bootstrap configure run test test-host test-web test-e2e test-sanitize lint debug fuzz bench clean package
.PHONY: tsan test-tsan soak crash-safety test-unit test-process test-sanitize-run test-tsan-run

all: build

bootstrap:
	@bash scripts/bootstrap

$(BUILD_DIR)/CMakeCache.txt: | bootstrap
	@cmake -S . -B $(BUILD_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null

configure: bootstrap $(BUILD_DIR)/CMakeCache.txt

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# The host in Integration Mode. Without a desktop it opens no window and prints the address instead.
run: build
	./$(BUILD_DIR)/lumivar $(RUN_ARGS)

# The Debian package, $(BUILD_DIR)/ORVEX_Lumivar_Setup_v<version>.deb (install: apt install ./<file>).
package: build
	@cmake --build $(BUILD_DIR) --target package

# Debug build with AddressSanitizer and UndefinedBehaviorSanitizer.
debug: bootstrap
	@cmake -S . -B $(DEBUG_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DLUMIVAR_SANITIZE=ON >/dev/null
	@cmake --build $(DEBUG_DIR) -j $(JOBS)

# Each stage of `make test` runs on its own, one after another; at the end (and where one fails) the wall
# time of every stage run so far is printed. The sanitizer stages build their variant first, and the time
# of that build is shown apart from the run.
TEST_STAGES := \
  "build=build" "lint=lint" "unit=test-unit" "process=test-process" "web=test-web" "browser=test-e2e" \
  "ASan build=debug" "ASan tests=test-sanitize-run" "TSan build=tsan" "TSan tests=test-tsan-run"

test: bootstrap
	@MAKE="$(MAKE)" bash scripts/test-stages $(TEST_STAGES)

# The host's tests on the release build: unit tests, then the process tests.
test-host: test-unit test-process

# The unit tests (one process per test) and the saved fuzz inputs.
test-unit: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 300

# The host process tests, then a short soak alone (its load would slow the others). The whole soak is
# `make soak`.
TEST_SOAK_SECONDS ?= 30
test-process: build
	@node --test --test-concurrency=4 $$(find host/tests -maxdepth 1 -name '*.test.mjs' ! -name soak.test.mjs | sort)
	@SOAK_SECONDS=$(TEST_SOAK_SECONDS) node --test host/tests/soak.test.mjs

test-web: build
	@node --test $$(find web/test -maxdepth 1 -name '*.test.mjs' | sort)

test-e2e: build
	@tests=$$(find web/test/e2e -name '*.test.mjs' 2>/dev/null | sort); \
	  if [ -n "$$tests" ]; then node --test --test-concurrency=2 $$tests; fi

# The host's unit tests and process tests again, against the AddressSanitizer/UBSan build.
test-sanitize: debug
	@$(MAKE) --no-print-directory test-sanitize-run

# The sanitizer builds run their unit tests as a few processes that share the test list (GoogleTest's
# shards), not one process per test: starting a sanitized process costs more than most tests take.
test-sanitize-run:
	@cd $(DEBUG_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600
	@LUMIVAR_HOST_BINARY=$(CURDIR)/$(DEBUG_DIR)/lumivar ASAN_OPTIONS=detect_leaks=1 CRASH_SAVES=20 \
	  node --test --test-concurrency=4 $(SANITIZED_PROCESS_TESTS)

# The host process tests the sanitizer builds run: all but those that need the window plug-in (the
# native window, its showing, the package) and the soak and the connection budgets, whose loads are for
# the release build (a sanitized host is several times slower, so a flood's timing there says nothing of
# the program's; the budgets' unit tests run under both sanitizers).
SANITIZED_PROCESS_TESTS := $(filter-out %/native_window.test.mjs %/native_window_show.test.mjs %/package.test.mjs \
  %/soak.test.mjs %/budgets.test.mjs, \
  $(sort $(wildcard host/tests/*.test.mjs)))

# Debug build with ThreadSanitizer: the host, the unit tests that run threads, and the save probe.
tsan: bootstrap
	@cmake -S . -B $(TSAN_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMIVAR_TSAN=ON >/dev/null
	@cmake --build $(TSAN_DIR) -j $(JOBS)

# Races are written to $(TSAN_DIR)/tsan-reports/ as they happen (a host a test kills or stops still
# leaves its reports there); any report fails the run and is printed. host/tests/tsan.supp says what is
# suppressed and why.
TSAN_REPORTS = $(CURDIR)/$(TSAN_DIR)/tsan-reports
TSAN_ENV = TSAN_OPTIONS="suppressions=$(CURDIR)/host/tests/tsan.supp log_path=$(TSAN_REPORTS)/race second_deadlock_stack=1"
test-tsan: tsan
	@$(MAKE) --no-print-directory test-tsan-run

test-tsan-run:
	@rm -rf $(TSAN_REPORTS) && mkdir -p $(TSAN_REPORTS)
	@cd $(TSAN_DIR) && $(TSAN_ENV) ctest --output-on-failure -j $(JOBS) --timeout 600 || touch $(TSAN_REPORTS)/unit-tests-failed
	@LUMIVAR_HOST_BINARY=$(CURDIR)/$(TSAN_DIR)/lumivar $(TSAN_ENV) CRASH_SAVES=20 \
	  node --test --test-concurrency=4 $(SANITIZED_PROCESS_TESTS) || touch $(TSAN_REPORTS)/process-tests-failed
	@bash scripts/tsan-verdict $(TSAN_REPORTS)

# Ten minutes of load on the release build (`make test` runs TEST_SOAK_SECONDS of it after the other
# process tests, alone, so that its load does not slow theirs).
SOAK_SECONDS ?= 600
soak: build
	@SOAK_SECONDS=$(SOAK_SECONDS) node --test host/tests/soak.test.mjs

# Kills during saves of the configuration and the operator state, 200 of each (`make test` runs fewer).
CRASH_SAVES ?= 200
crash-safety: build
	@CRASH_SAVES=$(CRASH_SAVES) node --test host/tests/crash_safety.test.mjs

lint: bootstrap
	@clang-format --dry-run -Werror $$(git ls-files 'host/*.cpp' 'host/*.hpp' 'bench/*.cpp' 'fuzz/*.cpp' 2>/dev/null)
	@npx --no-install eslint --max-warnings=0 .

# libFuzzer targets, built with clang. `make fuzz` runs each for FUZZ_SECONDS over its seed corpus;
# `make fuzz FUZZ_RUNS=10000000` runs each for that many executions instead (the campaign). FUZZ_JOBS
# targets run at once; FUZZ_TARGETS="a_fuzz b_fuzz" picks some; FUZZ_FORK=N runs each target as N workers.
FUZZ_SECONDS ?= 30
FUZZ_RUNS    ?=
FUZZ_JOBS    ?= 2
fuzz: bootstrap
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMIVAR_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_targets
	@FUZZ_JOBS=$(FUZZ_JOBS) bash fuzz/run-all $(FUZZ_DIR) $(if $(FUZZ_RUNS),runs $(FUZZ_RUNS),seconds $(FUZZ_SECONDS))

bench: build
	@bash bench/run-all $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) $(DEBUG_DIR) $(FUZZ_DIR) $(TSAN_DIR)
