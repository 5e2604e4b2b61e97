// The thread of one logger connector (N3FJP, FLDigi, the ADIF watch). It is kept as a Closable under
// the connector's key in listenerNames, so stopLogger and closeAll reach it: closing asks the task to
// stop, wakes every wait it is in, and joins the thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

#include "common/result.hpp"
#include "config/app_config.hpp"
#include "server/closable.hpp"

namespace lumivar {

class appRuntime;

class connectorTask : public Closable {
 public:
  using Body = std::function<void(connectorTask&)>;

  /** Starts `body` on a thread of its own. */
  static std::shared_ptr<connectorTask> start(Body body);

  ~connectorTask() override;

  /** True once closing began; the body's loops end on it. */
  bool stopping() const { return stop_.stop_requested(); }

  /** Waits `d`, or less when closing begins; false when it ended because of closing. */
  bool wait(std::chrono::milliseconds d);

  /** Asks the task to stop and waits for its thread (from the task's own thread it only asks). */
  void close() override;

 private:
  connectorTask() = default;
  std::stop_source stop_;
  std::mutex mu_;
  std::condition_variable_any cv_;
  std::mutex joinMu_;
  std::thread thread_;
};

/** Runs a connector for `key`: stops what ran under the key before, starts `body` and keeps its task
 *  in listenerNames (a concurrent start of the same key closes the one it displaced). */
void launchConnector(appRuntime& rt, const std::string& key, connectorTask::Body body);

/** The poll interval of a module: poll_ms, 1500 ms below 500; LUMIVAR_TEST_TIMINGS' logger_poll wins. */
std::chrono::milliseconds connectorPollInterval(const moduleConfig& module);

/** The module address trimmed, 127.0.0.1 when blank; the port, `defaultPort` when 0 and -1 outside
 *  1–65535 (the dial then fails with "invalid port"). */
std::string connectorAddress(const moduleConfig& module);
int connectorPort(const moduleConfig& module, int defaultPort);

}  // namespace lumivar
