#include "integrations/event_feed.hpp"

#include <atomic>
#include <charconv>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>

#include "server/app_runtime.hpp"
#include "server/response.hpp"

namespace lumivar {

namespace {

constexpr std::chrono::milliseconds kWaitSlice{200};
// After a wait ends with the first new event, the reply holds on this long for the ones right behind
// it: on a busy band a page then reads a batch a few times a second instead of one request per
// datagram, for a few milliseconds of latency.
constexpr std::chrono::milliseconds kGatherTime{15};
constexpr size_t kGatherEnough = 100;

std::atomic<int> waiters{0};

// Caller holds mu (shared or unique).
eventPage pageLocked(const appRuntime& rt, uint64_t after) {
  eventPage page;
  if (after > rt.lastEventSeq) after = 0;
  page.next = after;
  if (rt.events.empty()) return page;
  uint64_t oldest = rt.events.front().seq;
  if (oldest > after + 1) page.missed = oldest - after - 1;
  // Sequence numbers in the log are consecutive, so the first wanted event sits at a known offset.
  size_t skip = after >= oldest ? static_cast<size_t>(after - oldest + 1) : 0;
  if (skip >= rt.events.size()) return page;
  page.events.assign(rt.events.begin() + static_cast<std::ptrdiff_t>(skip), rt.events.end());
  page.next = page.events.back().seq;
  return page;
}

bool parseWhole(const std::string& text, uint64_t& out) {
  if (text.empty()) return true;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

eventPage eventsAfter(appRuntime& rt, uint64_t after) {
  std::shared_lock lock(rt.mu);
  return pageLocked(rt, after);
}

eventPage waitForEventsAfter(appRuntime& rt, uint64_t after, std::chrono::milliseconds limit,
                             const std::function<bool()>& stop) {
  auto until = std::chrono::steady_clock::now() + limit;
  std::shared_lock lock(rt.mu);
  bool waited = false;
  while (true) {
    eventPage page = pageLocked(rt, after);
    if (!page.events.empty() || page.missed > 0) {
      if (!waited || page.events.size() >= kGatherEnough) return page;
      lock.unlock();
      std::this_thread::sleep_for(kGatherTime);
      lock.lock();
      return pageLocked(rt, after);
    }
    auto now = std::chrono::steady_clock::now();
    if (now >= until || rt.shutdown.raised() || (stop && stop())) return page;
    auto slice = std::min<std::chrono::steady_clock::duration>(kWaitSlice, until - now);
    rt.eventArrived.wait_for(lock, slice);
    waited = true;
  }
}

nlohmann::ordered_json eventPageToJSON(const eventPage& page) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& e : page.events) list.push_back(eventToJSON(e));
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["events"] = std::move(list);
  out["next"] = page.next;
  out["missed"] = page.missed;
  return out;
}

void handleEvents(appRuntime& rt, const HttpRequest& req, HttpResponse& res) {
  if (req.method != "GET") {
    res.setHeader("Allow", "GET");
    writeError(res, 405, "GET required");
    return;
  }
  uint64_t after = 0;
  uint64_t wait = 0;
  if (!parseWhole(req.param("after"), after)) {
    writeError(res, 400, "after must be a whole number");
    return;
  }
  if (!parseWhole(req.param("wait"), wait) || wait > static_cast<uint64_t>(kEventWaitLimit.count())) {
    writeError(res, 400, "wait must be a whole number of seconds from 0 to 25");
    return;
  }
  res.setHeader("Cache-Control", "no-store");
  eventPage page;
  if (wait > 0 && waiters.fetch_add(1) < kEventWaitersLimit) {
    page = waitForEventsAfter(rt, after, std::chrono::seconds(wait), [&req] { return req.cancelled(); });
    waiters.fetch_sub(1);
  } else {
    if (wait > 0) waiters.fetch_sub(1);
    page = eventsAfter(rt, after);
  }
  writeJSON(res, eventPageToJSON(page));
}

}  // namespace lumivar
