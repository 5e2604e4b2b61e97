// The cluster's share of appRuntime: its durations and the list of reader tasks that closeAll joins.
// Kept free of Asio so that including the runtime stays cheap.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace lumivar {

/** One dialled cluster connection with its reader task (cluster/cluster_session.cpp). */
class ClusterSession;

struct clusterTimings {
  std::chrono::milliseconds dial{10000};           // connect and TLS handshake
  std::chrono::milliseconds loginDeadline{20000};  // the whole login schedule
  std::chrono::milliseconds commandWrite{10000};   // one operator command line
  std::chrono::milliseconds redialFirst{5000};     // first redial after the node dropped the session
  std::chrono::milliseconds redialMax{120000};     // the redial wait doubles up to this
};

/** The product's durations, with LUMIVAR_TEST_TIMINGS applied ("cluster_dial", "cluster_login",
 *  "cluster_redial", "cluster_redial_max"). */
clusterTimings defaultClusterTimings();

/** Reader tasks of cluster sessions. A finished task is joined when the next one starts; stopAndJoin
 *  stops and joins them all and refuses new ones from then on. */
class ClusterTasks {
 public:
  ClusterTasks() = default;
  ClusterTasks(const ClusterTasks&) = delete;
  ClusterTasks& operator=(const ClusterTasks&) = delete;
  ~ClusterTasks() { stopAndJoin(); }

  /** Runs `body` on a thread of its own; `stop` must make it end soon (it closes the connection the
   *  body reads). False, with nothing started, once stopAndJoin has run. */
  bool start(std::function<void()> body, std::function<void()> stop);
  /** Calls every task's stop and waits for every task to end. */
  void stopAndJoin();

 private:
  struct Task {
    std::thread thread;
    std::function<void()> stop;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::mutex mu_;
  std::vector<Task> tasks_;
  bool stopped_ = false;
};

}  // namespace lumivar
