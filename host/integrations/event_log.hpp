// The integration event log: one bounded, in-memory list that every live input appends to, and that the
// status endpoint hands to the browser application.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace lumivar {

inline constexpr size_t kEventLogLimit = 500;
inline constexpr size_t kStatusEventWindow = 100;

struct integrationEvent {
  std::string time;  // RFC 3339, UTC, whole seconds
  std::string source;
  std::string type;
  nlohmann::json data = nlohmann::json::object();
  std::string raw;   // left out of the JSON when empty
  uint64_t seq = 0;  // 1 for the first event of this run, one more for each later one; never reused
};

/** JSON form with the members in record order. */
nlohmann::ordered_json eventToJSON(const integrationEvent& e);

/** Copies the non-empty fields of a normalised contact over a stored one and stamps `updated_at`. When
 *  the contact names a different call sign than the stored one, what belonged to the previous station
 *  (name, QTH, state, country, grid, notes, reports) is dropped first, so that only the fields the new
 *  message carries describe the new station. */
void mergeLoggerContact(nlohmann::json& stored, const nlohmann::json& contact, const std::string& time);

}  // namespace lumivar
