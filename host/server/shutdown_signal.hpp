// A one-time event any number of threads can wait for. Raising it again has no effect.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace lumivar {

class ShutdownSignal {
 public:
  /** Raises the signal; returns true only for the call that actually raised it. */
  bool raise() {
    // Notified under the lock: a waiter that owns this object may destroy it as soon as it sees the
    // signal, and it can see the signal only once the lock is released.
    std::lock_guard lock(mu_);
    if (raised_) return false;
    raised_ = true;
    cv_.notify_all();
    return true;
  }

  bool raised() const {
    std::lock_guard lock(mu_);
    return raised_;
  }

  void wait() const {
    std::unique_lock lock(mu_);
    cv_.wait(lock, [&] { return raised_; });
  }

  /** Waits at most `d`; true when the signal was raised. */
  template <class Rep, class Period>
  bool waitFor(std::chrono::duration<Rep, Period> d) const {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, d, [&] { return raised_; });
  }

 private:
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  bool raised_ = false;
};

}  // namespace lumivar
