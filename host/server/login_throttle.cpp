/*
 * Limits how fast login tokens can be guessed, using a growing wait per address and one budget
 * shared by all addresses. A caller asks begin() before checking a token; zero means go ahead, and
 * a positive result is the time left to wait. An admitted attempt is booked as a failure at once,
 * and succeeded() takes that back. The mutex covers both the table and the budget.
 */
#include "server/login_throttle.hpp"

#include <algorithm>
#include <cmath>

namespace lumivar {

namespace {

// Rounds up so that a remainder below one millisecond never becomes 0, which would read as
// permission.
std::chrono::milliseconds ceilMs(LoginThrottle::Clock::duration d) {
  return std::chrono::ceil<std::chrono::milliseconds>(d);
}

}  // namespace

void LoginThrottle::refill(Clock::time_point now) {
  if (refilledAt_ == Clock::time_point{}) refilledAt_ = now;
  if (now > refilledAt_) {
    double seconds = std::chrono::duration<double>(now - refilledAt_).count();
    globalBudget_ = std::min(kGlobalBurst, globalBudget_ + seconds * kGlobalPerSecond);
    refilledAt_ = now;
  }
}

std::chrono::milliseconds LoginThrottle::begin(const std::string& address, Clock::time_point now) {
  std::lock_guard lock(mu_);
  refill(now);
  auto it = entries_.find(address);
  if (it == entries_.end()) {
    // Pruning comes before the insert, so the new entry cannot be the one evicted.
    if (entries_.size() >= kMaxAddresses) prune(now);
    it = entries_.emplace(address, Entry{}).first;
  }
  Entry& e = it->second;
  e.lastSeen = now;
  if (e.failures > 0 && now - e.lastFailure > kForgetAfter) e.failures = 0;
  if (e.failures > 0) {
    auto step = std::min<Clock::duration>(kStep * e.failures, kMaxStep);
    Clock::time_point allowedAt = e.lastFailure + step;
    // Returning before lastFailure is touched means that retrying early does not lengthen the
    // wait.
    if (now < allowedAt) return ceilMs(allowedAt - now);
    if (globalBudget_ < 1) {
      auto refillMs = static_cast<int64_t>(std::ceil((1 - globalBudget_) / kGlobalPerSecond * 1000));
      return std::chrono::milliseconds(std::max<int64_t>(1, refillMs));
    }
  }
  // Counted as a failure now, so that guesses arriving together are not all checked.
  e.failures = std::min(e.failures + 1, static_cast<int>(kMaxStep / kStep));
  e.lastFailure = now;
  // An address without failures skips the budget test above, so the floor keeps the balance from
  // going negative.
  globalBudget_ = std::max(0.0, globalBudget_ - 1);
  return std::chrono::milliseconds(0);
}

void LoginThrottle::succeeded(const std::string& address) {
  std::lock_guard lock(mu_);
  auto it = entries_.find(address);
  // The entry may have been pruned since begin(); then the budget is not credited either.
  if (it == entries_.end()) return;
  it->second.failures = 0;
  globalBudget_ = std::min(kGlobalBurst, globalBudget_ + 1);
}

size_t LoginThrottle::size() const {
  std::lock_guard lock(mu_);
  return entries_.size();
}

void LoginThrottle::prune(Clock::time_point now) {
  // First every address with no failure worth remembering; then, when still full, the address seen
  // longest ago.
  for (auto it = entries_.begin(); it != entries_.end();) {
    bool idle = it->second.failures == 0 || now - it->second.lastFailure > kForgetAfter;
    it = idle ? entries_.erase(it) : std::next(it);
  }
  while (entries_.size() >= kMaxAddresses) {
    auto oldest = std::min_element(entries_.begin(), entries_.end(),
                                   [](const auto& a, const auto& b) { return a.second.lastSeen < b.second.lastSeen; });
    entries_.erase(oldest);
  }
}

}  // namespace lumivar
