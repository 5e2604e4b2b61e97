#include "integrations/event_log.hpp"

#include <mutex>

#include "common/clock.hpp"
#include "common/text.hpp"
#include "config/app_config.hpp"
#include "integrations/logger_contact.hpp"
#include "server/app_runtime.hpp"

namespace lumivar {

nlohmann::ordered_json eventToJSON(const integrationEvent& e) {
  nlohmann::ordered_json o = nlohmann::ordered_json::object();
  o["time"] = e.time;
  o["source"] = e.source;
  o["type"] = e.type;
  o["data"] = e.data.is_object() ? e.data : nlohmann::json::object();
  if (!e.raw.empty()) o["raw"] = e.raw;
  o["seq"] = e.seq;
  return o;
}

namespace {

// The fields that describe the station worked rather than the operator's own radio: a new call sign
// makes them stale. Band, mode and frequency stay, they are still where the radio is.
constexpr const char* kStationFields[] = {"name", "qth", "state", "country", "grid", "notes", "rst_in", "rst_out"};

}  // namespace

void mergeLoggerContact(nlohmann::json& stored, const nlohmann::json& contact, const std::string& time) {
  if (!stored.is_object()) stored = nlohmann::json::object();
  if (auto call = contact.find("callsign"); call != contact.end() && !contactText(*call).empty()) {
    auto before = stored.find("callsign");
    if (before != stored.end() && contactText(*before) != contactText(*call)) {
      for (const char* field : kStationFields) stored.erase(field);
    }
  }
  for (const auto& [k, v] : contact.items()) {
    // An empty or null value never erases what an earlier event stored.
    if (contactText(v).empty()) continue;
    stored[k] = v;
  }
  stored["updated_at"] = time;
}

void appRuntime::addEvent(const std::string& time, const std::string& source, const std::string& type,
                          nlohmann::json data, const std::string& raw) {
  integrationEvent e{time.empty() ? nowRFC3339() : time, source, type, std::move(data), raw};
  if (!e.data.is_object()) e.data = nlohmann::json::object();
  // The contact is worked out before any lock is taken; it is merged under loggerMu after mu is
  // released, so this call never holds both.
  std::optional<nlohmann::json> contact;
  if (loggerSourceKeys().count(toLower(source)) != 0) contact = normalizeLoggerContact(e.data);
  std::string stamp = e.time;
  {
    std::unique_lock lock(mu);
    lastContact[e.source] = e.time;
    e.seq = ++lastEventSeq;
    events.push_back(std::move(e));
    while (events.size() > kEventLogLimit) events.pop_front();
  }
  eventArrived.notify_all();
  if (!contact || contact->empty()) return;
  std::lock_guard lock(loggerMu);
  mergeLoggerContact(loggerLastContact[source], *contact, stamp);
}

void appRuntime::touch(const std::string& key) {
  std::string now = nowRFC3339();
  std::unique_lock lock(mu);
  lastContact[key] = now;
}

}  // namespace lumivar
