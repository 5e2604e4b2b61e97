/*
 * Handles two POST requests that end this process: one just leaves, the other first schedules a
 * relaunch in a different mode. Both fill in the reply before asking the runtime to shut down
 * after a delay.
 */
#include "launch/mode_endpoints.hpp"

#include <mutex>
#include <shared_mutex>

#include "common/timings.hpp"
#include "launch/modes.hpp"
#include "server/app_runtime.hpp"
#include "server/response.hpp"

namespace lumivar {

void handleExit(appRuntime& rt, const HttpRequest& req, HttpResponse& res) {
  if (req.method != "POST") {
    writeError(res, 405, "POST required");
    return;
  }
  writeJSON(res, sortedObject({{"ok", true}}));
  rt.signalShutdownAfter(timings().exitSignalDelay);
}

void handleModeSwitch(appRuntime& rt, const HttpRequest& req, HttpResponse& res) {
  if (req.method != "POST") {
    writeError(res, 405, "POST required");
    return;
  }
  auto body = decodeJSONBody(req, 4096);
  if (!body || !body->is_object() ||
      (body->contains("mode") && !(*body)["mode"].is_string() && !(*body)["mode"].is_null())) {
    writeError(res, 400, "Invalid mode-switch request");
    return;
  }
  // A missing or null mode becomes "", which normalizeRequestedMode rejects, so that case is also
  // answered with 400.
  std::string requested =
      body->contains("mode") && (*body)["mode"].is_string() ? (*body)["mode"].get<std::string>() : "";
  auto target = normalizeRequestedMode(requested);
  if (!target) {
    writeError(res, 400, target.message());
    return;
  }
  std::string running;
  {
    // The mode is copied under the shared lock, so the lock is not held while replying or
    // scheduling.
    std::shared_lock lock(rt.mu);
    running = rt.mode;
  }
  if (target->mode == running) {
    writeJSON(res, sortedObject({{"ok", true}, {"mode", target->mode}, {"unchanged", true}}));
    return;
  }
  // Scheduling comes before the shutdown request: if it fails, the caller gets 500 and this
  // process keeps running.
  if (auto st = startModeAfterDelay(target->mode, timings().modeSwitchDelay); !st) {
    writeError(res, 500, st.message());
    return;
  }
  writeJSON(res, sortedObject({{"ok", true}, {"mode", target->mode}}));
  rt.signalShutdownAfter(timings().exitSignalDelay);
}

}  // namespace lumivar
