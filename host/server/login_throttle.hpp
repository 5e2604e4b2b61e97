// Slowing down guesses at the station token without holding a connection open. After a wrong token an
// address must wait one second before its next guess is checked, one more second for each further
// failure, up to five; a guess sent sooner is refused at once (429 with Retry-After) and never checked,
// so sending many guesses at once gains nothing and costs the server nothing. Across all addresses the
// failures share one budget (a burst, then a few per second): an address with a failure on record is
// not checked while that budget is spent. An address with no failure on record is always checked, so
// the operator's other computers still log in while one address guesses.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>

namespace lumivar {

class LoginThrottle {
 public:
  using Clock = std::chrono::steady_clock;

  static constexpr std::chrono::seconds kStep{1};
  static constexpr std::chrono::seconds kMaxStep{5};
  /** Failures older than this are forgotten. */
  static constexpr std::chrono::minutes kForgetAfter{15};
  /** Addresses remembered at most; the least recently seen go first. */
  static constexpr size_t kMaxAddresses = 4096;
  /** The failures all addresses together may have at once, and how fast that budget refills. */
  static constexpr double kGlobalBurst = 20;
  static constexpr double kGlobalPerSecond = 5;

  /** Called before a token from `address` is checked. Zero: check it now (the attempt is counted as a
   *  failure until `succeeded` says otherwise). Otherwise how long the address must wait; the token
   *  must then not be checked. */
  std::chrono::milliseconds begin(const std::string& address, Clock::time_point now = Clock::now());

  /** The token checked after `begin` was right: the address's failures are cleared. */
  void succeeded(const std::string& address);

  /** Addresses remembered now (for tests). */
  size_t size() const;

 private:
  struct Entry {
    int failures = 0;
    Clock::time_point lastFailure{};
    Clock::time_point lastSeen{};
  };
  void prune(Clock::time_point now);
  void refill(Clock::time_point now);

  mutable std::mutex mu_;
  std::map<std::string, Entry> entries_;
  double globalBudget_ = kGlobalBurst;
  Clock::time_point refilledAt_{};
};

}  // namespace lumivar
