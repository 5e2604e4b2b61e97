#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "launch/termination_relay.hpp"
#include "server/shutdown_signal.hpp"

namespace lumivar {
namespace {

using namespace std::chrono_literals;

// A stop request arrives while the server runs: the relay raises the server's signal on the signal
// thread, and the server, woken by it, clears the target and frees the signal at once. Neither the relay
// nor the signal may still be touching the freed signal (ThreadSanitizer reported exactly that at every
// stop of the host).
TEST(TerminationRelay, ServerMayFreeItsSignalOnceWoken) {
  TerminationRelay relay;
  for (int round = 0; round < 200; ++round) {
    auto signal = std::make_unique<ShutdownSignal>();
    relay.setTarget([s = signal.get()] { s->raise(); });
    std::thread requester([&relay] { relay.fire(); });
    signal->wait();
    relay.setTarget({});
    signal.reset();
    requester.join();
  }
}

// Clearing the target waits for a call of it already under way.
TEST(TerminationRelay, ClearingWaitsForARunningTarget) {
  TerminationRelay relay;
  std::promise<void> entered;
  std::promise<void> release;
  auto released = release.get_future().share();
  relay.setTarget([&entered, released] {
    entered.set_value();
    released.wait();
  });
  std::thread requester([&relay] { relay.fire(); });
  entered.get_future().wait();
  auto cleared = std::async(std::launch::async, [&relay] { relay.setTarget({}); });
  EXPECT_EQ(cleared.wait_for(100ms), std::future_status::timeout);
  release.set_value();
  cleared.wait();
  requester.join();
}

// A request that came before any target is run when the target is set.
TEST(TerminationRelay, EarlierRequestRunsTheNewTarget) {
  TerminationRelay relay;
  relay.fire();
  ShutdownSignal signal;
  relay.setTarget([&signal] { signal.raise(); });
  EXPECT_TRUE(signal.raised());
}

}  // namespace
}  // namespace lumivar
