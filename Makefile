# Lumivar: bootstrap → configure → build → run / test.
# `make run` and `make test` each do all set-up on a fresh Debian 12 machine.

BUILD_DIR   ?= build
DEBUG_DIR   ?= build-debug
FUZZ_DIR    ?= build-fuzz
BUILD_TYPE  ?= Release
GENERATOR   := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
JOBS        ?= $(shell nproc 2>/dev/null || echo 2)
RUN_ARGS    ?=

.PHONY: all build bootstrap configure run test test-host test-web test-e2e test-sanitize lint debug fuzz bench clean package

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

# When this make started, for the duration `make test` prints at its end.
STARTED := $(shell date +%s)

test: build lint test-host test-web test-e2e test-sanitize
	@echo "make test passed in $$(( $$(date +%s) - $(STARTED) )) s"

test-host: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 120
	@node --test --test-concurrency=4 $$(find host/tests -maxdepth 1 -name '*.test.mjs' | sort)

test-web: build
	@node --test $$(find web/test -maxdepth 1 -name '*.test.mjs' | sort)

test-e2e: build
	@tests=$$(find web/test/e2e -name '*.test.mjs' 2>/dev/null | sort); \
	  if [ -n "$$tests" ]; then node --test --test-concurrency=2 $$tests; fi

# The host's unit tests and process tests again, against the AddressSanitizer/UBSan build.
test-sanitize: debug
	@cd $(DEBUG_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 300
	@LUMIVAR_HOST_BINARY=$(CURDIR)/$(DEBUG_DIR)/lumivar ASAN_OPTIONS=detect_leaks=1 \
	  node --test --test-concurrency=4 host/tests/server.test.mjs host/tests/window_sessions.test.mjs host/tests/cluster.test.mjs host/tests/services.test.mjs host/tests/gps.test.mjs host/tests/front.test.mjs host/tests/callbook.test.mjs \
	    host/tests/shack_network.test.mjs host/tests/operator_state.test.mjs host/tests/updates.test.mjs

lint: bootstrap
	@clang-format --dry-run -Werror $$(git ls-files 'host/*.cpp' 'host/*.hpp' 'bench/*.cpp' 'fuzz/*.cpp' 2>/dev/null)
	@npx --no-install eslint --max-warnings=0 .

# libFuzzer targets, built with clang. `make fuzz` runs each for FUZZ_SECONDS over its seed corpus.
FUZZ_SECONDS ?= 30
fuzz: bootstrap
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMIVAR_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS)
	@bash fuzz/run-all $(FUZZ_DIR) $(FUZZ_SECONDS)

bench: build
	@bash bench/run-all $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) $(DEBUG_DIR) $(FUZZ_DIR)
