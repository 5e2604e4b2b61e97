// Reading a runtime's logger statuses and events from host tests, under the locks their writers use.
#pragma once

#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "integrations/event_log.hpp"
#include "server/app_runtime.hpp"

namespace lumivar::testing {

inline std::string statusOf(appRuntime& rt, const std::string& key) {
  std::lock_guard lock(rt.loggerMu);
  auto it = rt.loggerStatus.find(key);
  return it == rt.loggerStatus.end() ? "" : it->second;
}

inline std::vector<integrationEvent> eventsOf(appRuntime& rt, const std::string& source) {
  std::shared_lock lock(rt.mu);
  std::vector<integrationEvent> out;
  for (const auto& e : rt.events) {
    if (e.source == source) out.push_back(e);
  }
  return out;
}

}  // namespace lumivar::testing
