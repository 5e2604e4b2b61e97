#include "server/login_throttle.hpp"

#include <algorithm>

namespace lumivar {

std::chrono::milliseconds LoginThrottle::attempt(const std::string& address, bool correct, Clock::time_point now) {
  std::lock_guard lock(mu_);
  auto it = entries_.find(address);
  if (it == entries_.end()) {
    if (correct) return std::chrono::milliseconds(0);
    if (entries_.size() >= kMaxAddresses) prune(now);
    it = entries_.emplace(address, Entry{}).first;
  }
  Entry& e = it->second;
  e.lastSeen = now;
  if (e.failures > 0 && now - e.lastFailure > kForgetAfter) e.failures = 0;
  Clock::time_point replyAt = std::max(now, e.queueEnd);
  if (correct) {
    e.failures = 0;
  } else {
    e.failures = std::min(e.failures + 1, static_cast<int>(kMaxStep / kStep));
    e.lastFailure = now;
    replyAt += kStep * e.failures;
  }
  e.queueEnd = replyAt;
  return std::chrono::duration_cast<std::chrono::milliseconds>(replyAt - now);
}

size_t LoginThrottle::size() const {
  std::lock_guard lock(mu_);
  return entries_.size();
}

void LoginThrottle::prune(Clock::time_point now) {
  // First everything with no reply pending and no failure worth remembering; then, when still full,
  // the address seen longest ago.
  for (auto it = entries_.begin(); it != entries_.end();) {
    bool idle = it->second.queueEnd <= now && (it->second.failures == 0 || now - it->second.lastFailure > kForgetAfter);
    it = idle ? entries_.erase(it) : std::next(it);
  }
  while (entries_.size() >= kMaxAddresses) {
    auto oldest = std::min_element(entries_.begin(), entries_.end(),
                                   [](const auto& a, const auto& b) { return a.second.lastSeen < b.second.lastSeen; });
    entries_.erase(oldest);
  }
}

}  // namespace lumivar
