// Slowing down guesses at the station token. Each wrong token from an address makes that address's
// next replies wait one second longer, up to five seconds, and the replies of one address leave one
// after another: sending many guesses at once gains nothing, and a right guess in the middle of wrong
// ones is answered no sooner than they are. The connection waits on a timer (HttpResponse::delay),
// so a guesser never holds a server thread.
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

  /** Records one login attempt from `address` and returns how long its reply waits. A right token
   *  clears the address's failures but still waits for the replies queued before it. */
  std::chrono::milliseconds attempt(const std::string& address, bool correct, Clock::time_point now = Clock::now());

  /** Addresses remembered now (for tests). */
  size_t size() const;

 private:
  struct Entry {
    int failures = 0;
    Clock::time_point lastFailure{};
    Clock::time_point queueEnd{};  // when the last reply scheduled for this address leaves
    Clock::time_point lastSeen{};
  };
  void prune(Clock::time_point now);

  mutable std::mutex mu_;
  std::map<std::string, Entry> entries_;
};

}  // namespace lumivar
