// Reading the event log from a cursor: every event after a sequence number, oldest first, how many the
// bounded log no longer holds, and a wait for the next event so the page hears of it at once.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "integrations/event_log.hpp"
#include "server/http_message.hpp"

namespace lumivar {

class appRuntime;

/** The longest a cursor read may wait for a new event. */
inline constexpr std::chrono::seconds kEventWaitLimit{25};
/** Cursor reads waiting at once; more answer at once, so waiting pages never take every worker. */
inline constexpr int kEventWaitersLimit = 4;

struct eventPage {
  std::vector<integrationEvent> events;  // seq > after, oldest first
  uint64_t next = 0;                     // the last seq returned, or `after` when none
  uint64_t missed = 0;                   // events after `after` that left the log before this read
};

/** The events after `after`. A cursor past the newest event (a page that outlived an earlier run of
 *  the host) reads from the start of the log. Takes the read lock of mu. */
eventPage eventsAfter(appRuntime& rt, uint64_t after);

/** Like eventsAfter, but when nothing is newer than `after` waits up to `limit` for an event, giving
 *  up early when `stop` says so (checked a few times a second) or the host shuts down. */
eventPage waitForEventsAfter(appRuntime& rt, uint64_t after, std::chrono::milliseconds limit,
                             const std::function<bool()>& stop);

/** JSON body: {"events": [...], "next": n, "missed": m}. */
nlohmann::ordered_json eventPageToJSON(const eventPage& page);

/** /api/events?after=N[&wait=S]: GET only. `after` is a whole number (default 0); `wait` the seconds
 *  (0–25, default 0) to hold the request open while nothing is newer. */
void handleEvents(appRuntime& rt, const HttpRequest& req, HttpResponse& res);

}  // namespace lumivar
