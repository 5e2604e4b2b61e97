/*
 * Supplies the cluster's durations and runs its reader tasks on threads that can be stopped and
 * joined. start also clears out tasks that have ended, and stopAndJoin ends the rest. mu_ guards
 * the list and the stopped flag, but joins happen outside it, because a reader that redials calls
 * start itself.
 */
#include "cluster/cluster_runtime.hpp"

#include <utility>

#include "common/timings.hpp"

namespace lumivar {

clusterTimings defaultClusterTimings() {
  clusterTimings t;
  t.dial = timings().clusterDial;
  t.loginDeadline = timings().clusterLogin;
  t.redialFirst = timings().clusterRedialFirst;
  t.redialMax = timings().clusterRedialMax;
  return t;
}

bool ClusterTasks::start(std::function<void()> body, std::function<void()> stop) {
  std::vector<Task> finished;
  {
    std::lock_guard lock(mu_);
    if (stopped_) return false;
    for (auto it = tasks_.begin(); it != tasks_.end();) {
      // A body that calls start has not set its own done yet, so it never joins itself.
      if (it->done->load()) {
        finished.push_back(std::move(*it));
        it = tasks_.erase(it);
      } else {
        ++it;
      }
    }
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread t([body = std::move(body), done] {
      body();
      done->store(true);
    });
    tasks_.push_back({std::move(t), std::move(stop), std::move(done)});
  }
  for (auto& t : finished) t.thread.join();  // they have ended already: this does not wait
  return true;
}

void ClusterTasks::stopAndJoin() {
  std::vector<Task> running;
  {
    std::lock_guard lock(mu_);
    stopped_ = true;
    running.swap(tasks_);
  }
  // Every stop runs before the first join, so the tasks wind down side by side.
  for (auto& t : running) {
    if (t.stop) t.stop();
  }
  for (auto& t : running) {
    if (t.thread.joinable()) t.thread.join();
  }
}

}  // namespace lumivar
