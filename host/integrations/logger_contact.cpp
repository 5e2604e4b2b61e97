/*
 * Turns an event's loosely named members into one contact object in three passes: normalize the
 * keys, take for each output field the first alias that holds a usable value, then fix the
 * frequency unit and the call and grid text. The order of names in the alias table is therefore a
 * priority. Values keep their JSON type except where the last pass rewrites them.
 */
#include "integrations/logger_contact.hpp"

#include "common/text.hpp"
#include "integrations/utf8_text.hpp"

namespace lumivar {

const std::vector<std::pair<std::string_view, std::vector<std::string_view>>>& loggerContactAliases() {
  static const std::vector<std::pair<std::string_view, std::vector<std::string_view>>> aliases{
      {"callsign", {"callsign", "call", "dx_call", "dxcall", "call_sign", "txtentrycall"}},
      {"grid", {"grid", "gridsquare", "grid_square", "dx_grid", "locator", "txtentrygrid"}},
      {"name", {"name", "operator_name", "fname", "txtentryname"}},
      {"qth", {"qth", "city", "location", "txtentryqth"}},
      {"state", {"state", "province", "state_province", "txtentrystate", "txtentryprovince"}},
      {"country", {"country", "dx_country", "txtentrycountry"}},
      {"band", {"band", "lblband"}},
      {"mode", {"mode", "modem", "modem_name", "rig_mode", "lblmode", "modetest"}},
      {"frequency",
       {"frequency", "freq", "frequency_mhz", "frequency_hz", "dial_frequency_hz", "rxfreq", "txfreq", "main_frequency",
        "lblrigfrequency", "lblfrequency", "txtentryfrequency"}},
      {"rst_in", {"rst_in", "rst_received", "rstr", "rst", "txtentryrstr"}},
      {"rst_out", {"rst_out", "rst_sent", "rsts", "txtentryrsts"}},
      {"notes", {"notes", "comment", "remarks", "txtentrycomments"}},
  };
  return aliases;
}

std::string contactText(const nlohmann::json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return "";
  return v.dump();
}

std::optional<nlohmann::json> normalizeLoggerContact(const nlohmann::json& data) {
  if (!data.is_object()) return std::nullopt;
  nlohmann::json work = nlohmann::json::object();
  // Keys that differ only in case or outer spaces fall together and the last one visited wins; as
  // the object iterates in sorted order, "call" overwrites "CALL".
  for (const auto& [k, v] : data.items()) work[toLower(trimSpace(k))] = v;

  nlohmann::json out = nlohmann::json::object();
  for (const auto& [field, keys] : loggerContactAliases()) {
    for (auto key : keys) {
      auto it = work.find(std::string(key));
      if (it == work.end() || it->is_null() || trimSpace(contactText(*it)).empty()) continue;
      out[std::string(field)] = *it;
      break;
    }
  }
  // Unsigned 14074000 becomes 14.074 and then fails the second test, so it is not divided again;
  // 14074000.0 is caught by the second test, and 14.074 or a text stays as it is.
  if (auto f = out.find("frequency"); f != out.end()) {
    if (f->is_number_unsigned()) *f = static_cast<double>(f->get<uint64_t>()) / 1e6;
    if (f->is_number_float() && f->get<double>() > 100000) *f = f->get<double>() / 1e6;
  }
  for (const char* field : {"callsign", "grid"}) {
    auto it = out.find(field);
    if (it == out.end()) continue;
    std::string text = trimSpace(contactText(*it));
    // This runs after the alias was chosen, so dropping the field here does not bring in a later
    // alias.
    if (text.empty() || text == "<nil>") {
      out.erase(it);
    } else {
      *it = toUpperASCII(text);
    }
  }
  return out;
}

}  // namespace lumivar
