/*
 * Looks a callsign up in QRZ or HamQTH and turns every outcome into a JSON record or an error
 * text. lookupCallbook chooses the providers, lookupCallbookProvider walks through the forms of
 * the call, and one function per provider gets a session, fetches the XML and retries once with a
 * forced login. Failures travel back up as text, gaining the call form and, in automatic mode, the
 * provider as prefixes. The session key and provider status belong to the runtime and are shared
 * between requests, so no lock taken here is held during a network request.
 */
#include "callbook/callbook_lookup.hpp"

#include <mutex>
#include <shared_mutex>
#include <vector>

#include "callbook/callbook_records.hpp"
#include "callbook/callbook_sessions.hpp"
#include "common/clock.hpp"
#include "common/text.hpp"
#include "integrations/utf8_text.hpp"
#include "server/app_runtime.hpp"
#include "services/geocode.hpp"
#include "services/network_evidence.hpp"
#include "services/service_urls.hpp"

namespace lumivar {

namespace {

// The callback is tested first because a default control may carry none, and calling an empty
// std::function throws.
bool wasCancelled(const FetchControl& control) { return control.cancelled && control.cancelled(); }

std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& p : parts) {
    if (!out.empty()) out += "; ";
    out += p;
  }
  return out;
}

// A failed request for a lookup: the provider's last error says why; `connected` stays as it was (only
// a login failure or a clear changes it). A lookup the asker abandoned records nothing.
Error lookupFailed(appRuntime& rt, const char* key, const std::string& text, const FetchControl& control) {
  if (!wasCancelled(control)) updateProviderStatus(rt, key, [&](callbookProviderStatus& s) { s.LastError = text; });
  return Error{text};
}

}  // namespace

// A rejected session on the first pass is cleared and the loop runs again with a forced login; the
// same rejection on the second pass is returned as an ordinary error, so a provider that keeps
// refusing can't cause an endless series of logins.
Result<nlohmann::ordered_json> lookupQRZ(appRuntime& rt, const std::string& callsign, const FetchControl& control) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto key = ensureQRZSession(rt, attempt == 1, control);
    if (!key) return Error{key.message()};
    std::string url =
        serviceURL(kQRZService, "/xml/current/?callsign=" + formEncode(callsign) + "&s=" + formEncode(*key));
    auto doc = rt.httpClient->getXML(url, control);
    // The session key is part of the request URL, which an error message may quote, so it is
    // removed before the text reaches the status or the caller.
    if (!doc) return lookupFailed(rt, kQRZKey, withoutSecrets(doc.message(), {*key}), control);

    QRZReply reply = readQRZReply(*doc);
    const QRZSession& session = reply.Session;
    // A record with a call counts as success before the session error is even looked at, so an
    // error text sent along with a record does not discard it.
    if (!reply.Callsign.Call.empty()) {
      std::string now = nowRFC3339();
      auto result = qrzLookupResult(reply.Callsign, now);
      // Taken after the fetch and the conversion, so other requests wait only for these
      // assignments. The key and the status change under the same lock, so a reader holding it
      // sees both from one reply.
      std::lock_guard lock(rt.callbookMu);
      // The reply may carry a newer key, which later lookups should use; an empty one must not
      // erase the key that just worked.
      if (!session.Key.empty()) rt.qrzSessionKey = session.Key;
      auto& s = rt.callbookStatus[kQRZKey];
      s.Provider = kQRZProviderName;
      s.Connected = true;
      s.LastSuccessfulLookup = now;
      s.LastError.clear();
      s.LastMessage = session.Message;
      // The count, expiry and server time keep their last known values when a reply leaves them
      // out.
      if (!session.Count.empty()) s.LookupCount = session.Count;
      if (!session.SubExp.empty()) s.SubscriptionExpires = session.SubExp;
      if (!session.GMTime.empty()) s.ServerTime = session.GMTime;
      return result;
    }
    if (attempt == 0 && qrzSessionRejected(session.Error)) {
      clearCallbookSession(rt, kQRZKey, kSessionRejectedMessage);
      continue;
    }
    std::string error = session.Error.empty() ? kCallsignNotFound : withoutSecrets(session.Error, {*key});
    updateProviderStatus(rt, kQRZKey, [&](callbookProviderStatus& s) {
      s.LastError = error;
      s.LastMessage = session.Message;
    });
    return Error{error};
  }
  return Error{kCallsignNotFound};  // not reached: the second attempt always returns
}

Result<nlohmann::ordered_json> lookupHamQTH(appRuntime& rt, const std::string& callsign, const FetchControl& control) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto id = ensureHamQTHSession(rt, attempt == 1, control);
    if (!id) return Error{id.message()};
    std::string url =
        serviceURL(kHamQTHService, "/xml.php?callsign=" + formEncode(callsign) + "&id=" + formEncode(*id) +
                                       "&prg=" + formEncode(kOutboundUserAgent));
    auto doc = rt.httpClient->getXML(url, control);
    if (!doc) return lookupFailed(rt, kHamQTHKey, withoutSecrets(doc.message(), {*id}), control);

    HamQTHReply reply = readHamQTHReply(*doc);
    if (!reply.Search.Callsign.empty()) {
      std::string now = nowRFC3339();
      auto result = hamqthLookupResult(reply.Search, now);
      updateProviderStatus(rt, kHamQTHKey, [&](callbookProviderStatus& s) {
        s.Connected = true;
        s.LastSuccessfulLookup = now;
        s.LastError.clear();
        s.LastMessage = "Lookup successful";
      });
      return result;
    }
    // Only the first pass may renew. On the second, a rejection falls through to the error return
    // below, with the session id removed from its text.
    if (attempt == 0 && hamQTHSessionRejected(reply.Error)) {
      clearCallbookSession(rt, kHamQTHKey, kSessionRejectedMessage);
      continue;
    }
    return lookupFailed(rt, kHamQTHKey, reply.Error.empty() ? kCallsignNotFound : withoutSecrets(reply.Error, {*id}),
                        control);
  }
  return Error{kCallsignNotFound};  // not reached
}

Result<nlohmann::ordered_json> lookupCallbookProvider(appRuntime& rt, const std::string& provider,
                                                      const std::string& call, const FetchControl& control) {
  std::string requested = toUpperASCII(trimSpace(call));
  std::vector<std::string> errors;
  // Any failure moves on to the next form, not just an unknown call. If K1ABC/P fails and K1ABC is
  // found, the result has K1ABC/P as requested, K1ABC as looked up and the fallback flag true. If
  // both are unknown, the error reads "K1ABC/P: Callsign not found; K1ABC: Callsign not found".
  for (const auto& candidate : callsignLookupCandidates(call)) {
    auto found = provider == kQRZKey ? lookupQRZ(rt, candidate, control) : lookupHamQTH(rt, candidate, control);
    if (found) {
      auto result = std::move(*found);
      result["requested_callsign"] = requested;
      result["lookup_callsign"] = candidate;
      result["portable_fallback_used"] = candidate != requested;
      return result;
    }
    errors.push_back(candidate + ": " + found.message());
    // Once the asker has gone, the remaining forms would only cost the provider requests nobody
    // reads.
    if (wasCancelled(control)) break;
  }
  return Error{joined(errors)};
}

CallbookAnswer lookupCallbook(appRuntime& rt, const std::string& callText, const std::string& serviceText, bool fresh,
                              const FetchControl& control) {
  std::string call = toUpperASCII(trimSpace(callText));
  // Without this check a call that yields no forms would reach the provider loop, make no request
  // and come back as a failure with an empty message.
  if (callsignLookupCandidates(call).empty()) return {400, {}, "Callsign required"};
  std::string service = toLower(trimSpace(serviceText));

  if (service.empty() || service == "auto") {
    std::string preferred;
    bool automatic = false;
    {
      // Both settings are copied under one shared lock, so they belong to the same configuration,
      // and the lock is released before any lookup starts.
      std::shared_lock lock(rt.mu);
      preferred = toLower(trimSpace(rt.cfg.PreferredCallbook));
      automatic = rt.cfg.AutoCallbookLookup;
    }
    if (!automatic && !fresh) return {403, {}, "Automatic callsign lookup is disabled"};
    const char* order[2] = {kHamQTHKey, kQRZKey};
    // HamQTH goes first unless QRZ is preferred; an empty or unknown preference therefore also
    // means HamQTH first.
    if (preferred == kQRZKey) std::swap(order[0], order[1]);
    nlohmann::ordered_json attempts = nlohmann::ordered_json::array();
    std::vector<std::string> failures;
    for (const char* provider : order) {
      std::string label = toUpperASCII(provider);
      // A disabled provider is recorded and skipped, not treated as the end of the search. With
      // both disabled and the default order, the answer is 502 with "HAMQTH: disabled; QRZ:
      // disabled".
      if (!rt.moduleEnabled(provider)) {
        attempts.push_back({{"status", "disabled"}, {"provider", provider}});
        failures.push_back(label + ": disabled");
        continue;
      }
      auto found = lookupCallbookProvider(rt, provider, call, control);
      if (found) {
        attempts.push_back({{"status", "success"}, {"provider", provider}});
        auto result = std::move(*found);
        // Includes the providers that were skipped or failed before this one, so the page can show
        // why the preferred one was not used.
        result["provider_attempts"] = attempts;
        result["selected_provider"] = provider;
        touchInternetService(rt, provider);
        return {200, std::move(result), {}};
      }
      attempts.push_back({{"status", "failed"}, {"provider", provider}, {"error", found.message()}});
      failures.push_back(label + ": " + found.message());
    }
    return {502, {}, joined(failures)};
  }

  // A named provider is used alone, without falling back to the other, and the automatic-lookup
  // switch does not apply to it.
  if (service != kQRZKey && service != kHamQTHKey) return {400, {}, "Choose auto, qrz, or hamqth"};
  if (!rt.moduleEnabled(service)) return {403, {}, toUpperASCII(service) + " is disabled"};
  auto found = lookupCallbookProvider(rt, service, call, control);
  if (!found) return {502, {}, found.message()};
  touchInternetService(rt, service);
  return {200, std::move(*found), {}};
}

}  // namespace lumivar
