/*
 * Turns a requested mode name into a command-line switch and starts the program again with it from
 * a detached thread. startModeAfterDelay raises a counter, the thread lowers it once the start has
 * succeeded or failed, and waitForPendingRelaunches blocks until it is zero. The process has to
 * make that wait before it ends, because a detached thread dies with it.
 */
#include "launch/modes.hpp"

#include <spdlog/spdlog.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "common/text.hpp"
#include "launch/launch_mode.hpp"
#include "platform/process.hpp"

namespace lumivar {

namespace {

std::mutex pendingMu;
std::condition_variable pendingCv;
int pendingRelaunches = 0;

}  // namespace

Result<RequestedMode> normalizeRequestedMode(const std::string& requested) {
  // " Online " becomes "online" and so selects kModeIntegration; the error below quotes the text
  // as it was given.
  std::string v = toLower(trimSpace(requested));
  if (v == "integration" || v == "online") return RequestedMode{kModeIntegration, "--integration-mode"};
  if (v == "lan") return RequestedMode{kModeLAN, "--lan-mode"};
  if (v == "safe") return RequestedMode{kModeSafe, "--safe-mode"};
  if (v == "offline" || v == "local") return RequestedMode{kModeOffline, "--offline-mode"};
  return Error{"unsupported operating mode " + quoteText(requested)};
}

Status startModeAfterDelay(const std::string& mode, std::chrono::milliseconds delay) {
  auto exe = platform::currentExecutablePath();
  if (!exe) return Error{exe.message()};
  auto requested = normalizeRequestedMode(mode);
  if (!requested) return Error{requested.message()};
  std::string folder = exe->substr(0, exe->find_last_of('/'));
  {
    std::lock_guard lock(pendingMu);
    // Counted before the thread exists, so a wait that begins right after this function returns
    // cannot see 0 too early.
    ++pendingRelaunches;
  }
  // Everything is captured by value, since the function returns while the thread is still
  // sleeping.
  std::thread([program = *exe, folder, req = *requested, delay] {
    std::this_thread::sleep_for(delay);
    if (auto st = platform::startDetached(program, {req.relaunchSwitch}, folder); !st) {
      spdlog::info("mode switch to {} failed: {}", req.mode, st.message());
    }
    // Notified under the lock: the process may end, and destroy both, as soon as the count reads 0.
    std::lock_guard lock(pendingMu);
    --pendingRelaunches;
    pendingCv.notify_all();
  }).detach();
  return {};
}

void waitForPendingRelaunches() {
  std::unique_lock lock(pendingMu);
  pendingCv.wait(lock, [] { return pendingRelaunches == 0; });
}

}  // namespace lumivar
