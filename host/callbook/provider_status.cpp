/*
 * Turns a provider's status record into JSON, builds the starting table of records and maps a
 * table key to its display name. The table and the name lookup each spell out the same key and
 * name pairs, so a new provider has to be added to both.
 */
#include "callbook/provider_status.hpp"

#include "server/response.hpp"

namespace lumivar {

nlohmann::ordered_json providerStatusToJSON(const callbookProviderStatus& s) {
  JSONMembers out;
  out["provider"] = s.Provider;
  out["connected"] = s.Connected;
  // The test is on emptiness, not on value: a LookupCount of "0" is written, while "" leaves the
  // member out.
  auto optional = [&out](const char* key, const std::string& value) {
    if (!value.empty()) out[key] = value;
  };
  optional("username", s.Username);
  optional("account_status", s.AccountStatus);
  optional("subscription_expires", s.SubscriptionExpires);
  optional("session_expires", s.SessionExpires);
  optional("lookup_count", s.LookupCount);
  optional("last_successful_lookup", s.LastSuccessfulLookup);
  optional("last_error", s.LastError);
  optional("last_message", s.LastMessage);
  optional("server_time", s.ServerTime);
  return sortedObject(std::move(out));
}

std::map<std::string, callbookProviderStatus> initialCallbookStatus() {
  std::map<std::string, callbookProviderStatus> m;
  m[kQRZKey].Provider = kQRZProviderName;
  m[kHamQTHKey].Provider = kHamQTHProviderName;
  return m;
}

std::string providerDisplayName(const std::string& key) {
  if (key == kQRZKey) return kQRZProviderName;
  if (key == kHamQTHKey) return kHamQTHProviderName;
  return key;
}

}  // namespace lumivar
