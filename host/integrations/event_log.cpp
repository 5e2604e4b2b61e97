#include "integrations/event_log.hpp"

#include <mutex>

#include "common/clock.hpp"
#include "server/app_runtime.hpp"

namespace lumivar {

nlohmann::ordered_json eventToJSON(const integrationEvent& e) {
  nlohmann::ordered_json o = nlohmann::ordered_json::object();
  o["time"] = e.time;
  o["source"] = e.source;
  o["type"] = e.type;
  o["data"] = e.data.is_object() ? e.data : nlohmann::json::object();
  if (!e.raw.empty()) o["raw"] = e.raw;
  return o;
}

void appRuntime::addEvent(const std::string& time, const std::string& source, const std::string& type,
                          nlohmann::json data, const std::string& raw) {
  integrationEvent e{time.empty() ? nowRFC3339() : time, source, type, std::move(data), raw};
  if (!e.data.is_object()) e.data = nlohmann::json::object();
  std::unique_lock lock(mu);
  lastContact[e.source] = e.time;
  events.push_back(std::move(e));
  while (events.size() > kEventLogLimit) events.pop_front();
}

void appRuntime::touch(const std::string& key) {
  std::string now = nowRFC3339();
  std::unique_lock lock(mu);
  lastContact[key] = now;
}

}  // namespace lumivar
