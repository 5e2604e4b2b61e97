/*
 * Tracks the operator's open browser windows and stops a window-managed host once none is left.
 * Open and ping requests refresh a session in rt.localWindows, close requests remove it, and a
 * background sweep drops sessions that have gone silent. When the table becomes empty through a
 * close or a sweep, a delayed task is started that checks again before it signals shutdown. The
 * table, its flags and the generation counter are guarded by localWindowMu; the counter lets a
 * waiting task notice that windows have changed since it was started.
 */
#include "server/window_sessions.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>

#include "common/text.hpp"
#include "common/timings.hpp"
#include "server/admission.hpp"
#include "server/app_runtime.hpp"
#include "server/response.hpp"

namespace lumivar {

namespace {

using Clock = appRuntime::Clock;

struct WindowRequest {
  std::string id;
  std::string instance;
};

// The session of a window request, or the refusal already written into `res`. Besides the tab's id a
// page may send `instance`, the time its page load started (epoch milliseconds as text): a reload keeps
// the tab's id, and the old page's last heartbeat or goodbye can reach the host after the new page's
// hello, which must not end the new page's session.
std::optional<WindowRequest> readLocalWindowID(const HttpRequest& req, HttpResponse& res) {
  if (!isLoopbackRemote(req)) {
    writeError(res, 403, "local control window required");
    return std::nullopt;
  }
  int status = req.method == "POST" ? 400 : 405;
  if (req.method != "POST") {
    writeError(res, status, "POST required");
    return std::nullopt;
  }
  auto body = decodeJSONBody(req, 4096);
  // A missing or null id passes here and is refused by the length check below; an id of another
  // type, such as a number, is refused at once.
  if (!body || !body->is_object() || (body->contains("id") && !(*body)["id"].is_string() && !(*body)["id"].is_null())) {
    writeError(res, status, "invalid window-session request");
    return std::nullopt;
  }
  std::string id = body->contains("id") && (*body)["id"].is_string() ? trimSpace((*body)["id"].get<std::string>()) : "";
  if (id.size() < 8 || id.size() > 128) {
    writeError(res, status, "invalid window-session id");
    return std::nullopt;
  }
  std::string instance;
  if (auto it = body->find("instance"); it != body->end() && it->is_string()) instance = it->get<std::string>();
  // The page chooses this text and the session stores it, so its length is bounded. A longer one
  // is cut, not refused.
  if (instance.size() > 128) instance.resize(128);
  return WindowRequest{id, instance};
}

// True when instance `a` belongs to an earlier page load than `b`. Texts that are not times have no
// order; then only equal texts count as the same load.
bool earlierLoad(const std::string& a, const std::string& b) {
  // Without an instance on both sides there is nothing to compare, so the request is not treated
  // as outdated and a close still ends the session.
  if (a.empty() || b.empty() || a == b) return false;
  char* endA = nullptr;
  char* endB = nullptr;
  double ta = std::strtod(a.c_str(), &endA);
  double tb = std::strtod(b.c_str(), &endB);
  // Both texts must be numbers to their last character: 1000 against 2000 gives true, and the
  // reverse gives false.
  if (*endA == '\0' && *endB == '\0' && std::isfinite(ta) && std::isfinite(tb)) return ta < tb;
  return true;
}

// Serves both open and ping. A ping with an unknown id also creates a session, so a window dropped
// by the sweep returns with its next ping.
void recordSession(appRuntime& rt, const HttpRequest& req, HttpResponse& res, bool opening) {
  auto request = readLocalWindowID(req, res);
  if (!request) return;
  size_t live = 0;
  {
    std::lock_guard lock(rt.localWindowMu);
    // Only a new id can push out another session; a known one is just refreshed, even when the
    // table is full.
    if (!rt.localWindows.count(request->id) && rt.localWindows.size() >= kMaxLocalWindows) {
      // A full table gives up the session heard from longest ago; real windows ping every 5 s.
      auto oldest = std::min_element(rt.localWindows.begin(), rt.localWindows.end(), [](const auto& a, const auto& b) {
        return a.second.lastSeen < b.second.lastSeen;
      });
      rt.localWindows.erase(oldest);
      ++rt.localWindowGeneration;
    }
    auto& session = rt.localWindows[request->id];
    session.lastSeen = Clock::now();
    // A new session has an empty instance, so the first one sent is stored. A late ping from load
    // 1000 cannot replace a stored 2000, though it still refreshes lastSeen.
    if (!request->instance.empty() && !earlierLoad(request->instance, session.instance)) {
      session.instance = request->instance;
    }
    rt.localWindowSeen = true;
    if (opening) ++rt.localWindowGeneration;
    live = rt.localWindows.size();
  }
  writeJSON(res, sortedObject({{"ok", true}, {"local_windows", live}}));
}

std::string modeOf(appRuntime& rt) {
  std::shared_lock lock(rt.mu);
  return rt.mode;
}

}  // namespace

void handleWindowOpen(appRuntime& rt, const HttpRequest& req, HttpResponse& res) { recordSession(rt, req, res, true); }

void handleWindowPing(appRuntime& rt, const HttpRequest& req, HttpResponse& res) { recordSession(rt, req, res, false); }

void handleWindowClose(appRuntime& rt, const HttpRequest& req, HttpResponse& res) {
  auto request = readLocalWindowID(req, res);
  if (!request) return;
  bool arm = false;
  uint64_t generation = 0;
  {
    std::lock_guard lock(rt.localWindowMu);
    auto it = rt.localWindows.find(request->id);
    if (it != rt.localWindows.end() && earlierLoad(request->instance, it->second.instance)) {
      res.status = 204;  // a later load of the same tab already took the session over
      return;
    }
    if (it != rt.localWindows.end()) rt.localWindows.erase(it);
    // Raised even when the id was not in the table, which outdates a waiting shutdown task. If the
    // table is empty, a new task starts with the new number and the grace period begins again.
    generation = ++rt.localWindowGeneration;
    arm = rt.localWindowSeen && rt.localWindows.empty();
  }
  // Called after the lock is released, because the function takes localWindowMu itself.
  if (arm) scheduleWindowManagedShutdown(rt, generation);
  res.status = 204;
}

void scheduleWindowManagedShutdown(appRuntime& rt, uint64_t generation) {
  {
    std::lock_guard lock(rt.localWindowMu);
    if (!rt.windowManaged) return;
  }
  // A grace of zero or less means not set and gives 2500 ms, which leaves a reloading page time to
  // say hello again.
  auto grace = rt.windowCloseGrace > Clock::duration::zero() ? rt.windowCloseGrace
                                                             : Clock::duration(std::chrono::milliseconds(2500));
  rt.startTask([&rt, generation, grace] {
    // Waiting on the shutdown signal instead of sleeping lets the task end at once when the host
    // stops for another reason.
    if (rt.shutdown.waitFor(grace)) return;
    bool fire = false;
    {
      std::lock_guard lock(rt.localWindowMu);
      // An empty table alone is not enough. If a close gave generation 7, a reload opened as 8 and
      // closed as 9, the task for 7 must leave the decision to the one for 9, or the second grace
      // period would be cut short.
      fire = rt.localWindowSeen && rt.localWindows.empty() && rt.localWindowGeneration == generation;
    }
    if (!fire) return;
    spdlog::info("last local operator window closed; stopping {} server", modeOf(rt));
    rt.signalShutdown();
  });
}

void monitorLocalWindows(appRuntime& rt) {
  rt.startTask([&rt] {
    const auto interval = timings().windowSweepInterval;
    const auto firstWindowWait = timings().firstWindowWait;
    while (!rt.shutdown.waitFor(interval)) {
      bool removed = false;
      bool armed = false;
      bool neverSeen = false;
      uint64_t generation = 0;
      // Read before the lock is taken, so a ping may store a later lastSeen; the difference is
      // then negative and the session is kept.
      auto now = Clock::now();
      {
        std::lock_guard lock(rt.localWindowMu);
        if (rt.localWindowSeen) {
          auto staleAfter = rt.windowStaleAfter > Clock::duration::zero() ? rt.windowStaleAfter
                                                                          : Clock::duration(std::chrono::seconds(120));
          for (auto it = rt.localWindows.begin(); it != rt.localWindows.end();) {
            if (now - it->second.lastSeen > staleAfter) {
              it = rt.localWindows.erase(it);
              removed = true;
            } else {
              ++it;
            }
          }
          // One step covers the whole sweep, however many sessions it removed, and gives the
          // shutdown task its number.
          if (removed) generation = ++rt.localWindowGeneration;
          armed = removed && rt.localWindows.empty();
        } else {
          // Applies only until the first window is seen. A default time_point means no launch time
          // was recorded, so there is no wait to measure.
          neverSeen = rt.windowManaged && rt.windowLaunchTime != Clock::time_point{} &&
                      now - rt.windowLaunchTime > firstWindowWait;
        }
      }
      // The sweep goes on after this, since a window may return within the grace period and later
      // fall silent again.
      if (armed) scheduleWindowManagedShutdown(rt, generation);
      if (neverSeen) {
        spdlog::info("no local operator window connected within {} seconds; stopping {} server",
                     std::chrono::duration_cast<std::chrono::seconds>(firstWindowWait).count(), modeOf(rt));
        rt.signalShutdown();
        return;
      }
    }
  });
}

}  // namespace lumivar
