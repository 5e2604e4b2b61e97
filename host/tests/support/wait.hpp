// Waiting in host tests without assuming speed: a condition is polled until it holds or a generous
// deadline passes.
#pragma once

#include <chrono>
#include <thread>

namespace lumivar::testing {

/** Polls `ok` every 10 ms until it holds; false when it still does not after `limit`. */
template <class F>
bool eventually(F ok, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (ok()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return ok();
}

}  // namespace lumivar::testing
