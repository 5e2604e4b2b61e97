// What the host knows about each callbook account: whether a session is believed valid, who it belongs
// to, what the service last said, and the last error. Kept per provider in appRuntime (callbookMu) and
// shown by /api/callbook/status and the page's callbook panel.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace lumivar {

inline constexpr const char* kQRZKey = "qrz";
inline constexpr const char* kHamQTHKey = "hamqth";
inline constexpr const char* kQRZProviderName = "QRZ XML";
inline constexpr const char* kHamQTHProviderName = "HamQTH";

struct callbookProviderStatus {
  std::string Provider;  // display name
  bool Connected = false;
  std::string Username;
  std::string AccountStatus;
  std::string SubscriptionExpires;
  std::string SessionExpires;
  std::string LookupCount;
  std::string LastSuccessfulLookup;
  std::string LastError;
  std::string LastMessage;
  std::string ServerTime;

  bool operator==(const callbookProviderStatus&) const = default;
};

/** The JSON form: `provider` and `connected` always, every other member only when not empty. */
nlohmann::ordered_json providerStatusToJSON(const callbookProviderStatus& status);

/** The map a server starts with: "qrz" and "hamqth", each with only its display name set. */
std::map<std::string, callbookProviderStatus> initialCallbookStatus();

/** The display name of a provider key ("QRZ XML", "HamQTH"); the key itself when unknown. */
std::string providerDisplayName(const std::string& key);

}  // namespace lumivar
