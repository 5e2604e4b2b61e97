/*
 * Runs a connector's body on its own thread and gives it a wait that closing can interrupt.
 * Launching under a key stops the previous holder first, and the helpers at the end turn module
 * settings into interval, address and port.
 */
#include "integrations/connector_task.hpp"

#include <spdlog/spdlog.h>

#include <exception>
#include <utility>

#include "common/text.hpp"
#include "common/timings.hpp"
#include "integrations/logger_control.hpp"
#include "server/app_runtime.hpp"

namespace lumivar {

std::shared_ptr<connectorTask> connectorTask::start(Body body) {
  std::shared_ptr<connectorTask> task(new connectorTask());
  // A shared_ptr captured by the thread would keep the task alive while its body runs, so dropping
  // the last outside reference could not close it.
  connectorTask* self = task.get();
  task->thread_ = std::thread([self, body = std::move(body)] {
    try {
      body(*self);
    } catch (const std::exception& e) {
      // A connector that fails in a way nobody foresaw ends; the process goes on.
      spdlog::warn("logger connector ended: {}", e.what());
    }
  });
  return task;
}

connectorTask::~connectorTask() { close(); }

bool connectorTask::wait(std::chrono::milliseconds d) {
  std::unique_lock lock(mu_);
  // The constant false predicate makes spurious wake-ups go back to sleep; only the timeout or a
  // stop request ends the wait.
  cv_.wait_for(lock, stop_.get_token(), d, [] { return false; });
  return !stop_.stop_requested();
}

void connectorTask::close() {
  {
    // The waiter checks the stop flag under mu_, so the request cannot slip in between its check and
    // its sleep.
    std::lock_guard lock(mu_);
    stop_.request_stop();
  }
  cv_.notify_all();
  std::lock_guard lock(joinMu_);
  if (!thread_.joinable()) return;
  // A thread cannot join itself, so a body that closes its own task detaches instead.
  if (thread_.get_id() == std::this_thread::get_id()) {
    thread_.detach();
    return;
  }
  thread_.join();
}

void launchConnector(appRuntime& rt, const std::string& key, connectorTask::Body body) {
  stopLogger(rt, key);
  auto task = connectorTask::start(std::move(body));
  std::shared_ptr<Closable> displaced;
  {
    std::lock_guard lock(rt.loggerMu);
    auto& slot = rt.listenerNames[key];
    displaced = std::move(slot);
    slot = task;
  }
  // Closing may block on a join, so it happens after loggerMu is released.
  if (displaced) displaced->close();
}

std::chrono::milliseconds connectorPollInterval(const moduleConfig& module) {
  if (timings().loggerPoll.count() > 0) return timings().loggerPoll;
  // 499 gives 1500, while 500 stays 500.
  return std::chrono::milliseconds(module.PollMS < 500 ? 1500 : module.PollMS);
}

std::string connectorAddress(const moduleConfig& module) {
  std::string address = trimSpace(module.Address);
  return address.empty() ? "127.0.0.1" : address;
}

int connectorPort(const moduleConfig& module, int defaultPort) {
  if (module.Port == 0) return defaultPort;
  return module.Port > 0 && module.Port <= 65535 ? static_cast<int>(module.Port) : -1;
}

}  // namespace lumivar
