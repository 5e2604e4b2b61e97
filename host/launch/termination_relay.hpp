// Hands the operating system's stop request (Ctrl-C, SIGTERM) to whatever is running: the server's
// shutdown signal once a server runs, and remembered until then.
#pragma once

#include <functional>
#include <mutex>
#include <utility>

namespace lumivar {

class TerminationRelay {
 public:
  static TerminationRelay& instance() {
    static TerminationRelay relay;
    return relay;
  }

  /** Called on a stop request; runs the target, or remembers the request until one is set. */
  void fire() {
    std::lock_guard lock(mu_);
    fired_ = true;
    if (target_) target_();
  }

  /** Sets (or clears, with an empty function) the target; a request that came earlier runs it at once.
   *  Returns only once a call of the previous target has finished, so what that target refers to may
   *  go away right after it is cleared. The target must not call back into the relay. */
  void setTarget(std::function<void()> target) {
    std::lock_guard lock(mu_);
    target_ = std::move(target);
    if (fired_ && target_) target_();
  }

 private:
  std::mutex mu_;
  std::function<void()> target_;
  bool fired_ = false;
};

}  // namespace lumivar
