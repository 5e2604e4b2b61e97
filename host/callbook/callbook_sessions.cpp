/*
 * Logs in to the two callbooks and keeps their tokens and status records in the shared appRuntime.
 * Each ensure function returns a usable cached token, or else copies the credentials, sends the
 * login, reads the reply into a record and stores token and status together. Its refusals and
 * transport errors pass through loginFailed, which writes the same text to the status that the
 * caller receives. The remaining functions change, clear or copy that shared state in short
 * sections under callbookMu.
 */
#include "callbook/callbook_sessions.hpp"

#include <spdlog/spdlog.h>

#include <mutex>
#include <shared_mutex>

#include "callbook/callbook_records.hpp"
#include "common/clock.hpp"
#include "common/text.hpp"
#include "server/app_runtime.hpp"
#include "services/geocode.hpp"
#include "services/service_urls.hpp"

namespace lumivar {

namespace {

// A private copy, so the login request can run after the configuration lock is released.
struct Credentials {
  std::string user;
  std::string password;
};

// Only the user name is trimmed; the password is taken exactly as stored, since spaces may belong
// to it.
Credentials qrzCredentials(appRuntime& rt) {
  std::shared_lock lock(rt.mu);
  return {trimSpace(rt.cfg.QRZUsername), rt.cfg.QRZPassword};
}

Credentials hamqthCredentials(appRuntime& rt) {
  std::shared_lock lock(rt.mu);
  return {trimSpace(rt.cfg.HamQTHUsername), rt.cfg.HamQTHPassword};
}

// The callback is optional: when it is unset, the request counts as not cancelled.
bool wasCancelled(const FetchControl& control) { return control.cancelled && control.cancelled(); }

// A failed login: the call's error and the provider's last error are the same text.
Error loginFailed(appRuntime& rt, const char* key, const std::string& user, const std::string& text,
                  const std::string* message = nullptr) {
  // updateProviderStatus takes callbookMu itself, so this runs outside any section that holds it.
  // The stored token is not touched, and without a message the last one stays.
  updateProviderStatus(rt, key, [&](callbookProviderStatus& s) {
    s.Username = user;
    s.Connected = false;
    s.LastError = text;
    if (message) s.LastMessage = *message;
  });
  spdlog::info("{} login for {} failed: {}", providerDisplayName(key), user, text);
  return Error{text};
}

// The comparison is case-sensitive and the words are in lower case, so the callers lower the text
// first.
bool containsAny(const std::string& text, std::initializer_list<const char*> words) {
  for (const char* w : words) {
    if (text.find(w) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

namespace {

// Gives 0 to 15, or -1 for anything else, so the caller can tell a real escape from a stray
// percent sign.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The length of the copy of `secret` that starts at `pos` in `text`, in any form a service may echo
// it: each byte as itself, percent-encoded with hexadecimal digits of either case, or a space as '+'.
// 0 when there is none.
size_t secretCopyAt(std::string_view text, size_t pos, std::string_view secret) {
  size_t at = pos;
  for (char want : secret) {
    // The text ended before the secret did, so there is no whole copy here.
    if (at >= text.size()) return 0;
    if (text[at] == want) {
      at += 1;
    } else if (want == ' ' && text[at] == '+') {
      at += 1;
    } else if (text[at] == '%' && at + 2 < text.size() && hexValue(text[at + 1]) >= 0 && hexValue(text[at + 2]) >= 0 &&
               static_cast<char>(hexValue(text[at + 1]) * 16 + hexValue(text[at + 2])) == want) {
      // An escape uses three characters for one byte: %26 is 2 * 16 + 6 = 38, the ampersand. The
      // value is cast to char before the comparison so that bytes above 127 also match where char
      // is signed.
      at += 3;
    } else {
      return 0;
    }
  }
  // This is the length in the text, which can exceed the secret's own: an escaped byte counts
  // three.
  return at - pos;
}

}  // namespace

// Makes one pass for each secret, each working on the result of the pass before.
std::string withoutSecrets(std::string text, std::initializer_list<std::string_view> secrets) {
  for (std::string_view secret : secrets) {
    if (secret.empty()) continue;
    std::string out;
    out.reserve(text.size());
    // The loop header has no step because the branches advance differently: a copy is skipped
    // whole, anything else goes one character at a time.
    for (size_t i = 0; i < text.size();) {
      if (size_t n = secretCopyAt(text, i, secret); n > 0) {
        out += "***";
        i += n;
      } else {
        out += text[i++];
      }
    }
    text = std::move(out);
  }
  return text;
}

Result<std::string> ensureQRZSession(appRuntime& rt, bool force, const FetchControl& control) {
  // Callers that waited here for another's login find its key in the check below and send nothing.
  // With force they skip that check and log in themselves.
  std::lock_guard auth(rt.qrzAuthMu);
  if (!force) {
    // The inner scope releases callbookMu before the request, so status readers do not wait for
    // the network.
    std::lock_guard lock(rt.callbookMu);
    if (!rt.qrzSessionKey.empty()) return rt.qrzSessionKey;
  }
  Credentials cred = qrzCredentials(rt);
  // The user name is already trimmed, so one of spaces counts as missing. The refusal is recorded
  // in the status like a failed login, but no request is sent.
  if (cred.user.empty() || cred.password.empty()) return loginFailed(rt, kQRZKey, cred.user, kQRZNotConfigured);

  // Query keys in alphabetical order, as the service documents them.
  std::string url = serviceURL(kQRZService, "/xml/current/?agent=" + formEncode(kOutboundUserAgent) + "&password=" +
                                                formEncode(cred.password) + "&username=" + formEncode(cred.user));
  auto doc = rt.httpClient->getXML(url, control);
  if (!doc) {
    // The password is part of the requested URL, so it is cut from the transport error before that
    // text goes anywhere.
    std::string text = withoutSecrets(doc.message(), {cred.password});
    if (wasCancelled(control)) return Error{text};  // the asker left: nothing was learnt about the account
    return loginFailed(rt, kQRZKey, cred.user, text);
  }
  QRZSession session = readQRZReply(*doc).Session;
  // The key alone decides success. A page that parses but has no Session element also ends here,
  // with the fallback reason.
  if (session.Key.empty()) {
    std::string reason = session.Error.empty() ? "no session key in the reply" : session.Error;
    std::string message = withoutSecrets(session.Message, {cred.password});
    return loginFailed(rt, kQRZKey, cred.user, withoutSecrets("QRZ login failed: " + reason, {cred.password}),
                       &message);
  }
  {
    // Key and status change under one lock, so a reader cannot see a new key beside the old
    // status.
    std::lock_guard lock(rt.callbookMu);
    rt.qrzSessionKey = session.Key;
    auto& s = rt.callbookStatus[kQRZKey];
    s.Provider = kQRZProviderName;
    s.Username = cred.user;
    s.Connected = true;
    // SubExp carries either an expiry date or a text such as "non-subscriber"; finding "non" in it
    // selects the limited account text.
    s.AccountStatus = toLower(session.SubExp).find("non") != std::string::npos ? kQRZNonSubscriber : "Authenticated";
    s.SubscriptionExpires = session.SubExp;
    s.LookupCount = session.Count;
    s.ServerTime = session.GMTime;
    s.LastMessage = session.Message;
    s.LastError.clear();
  }
  spdlog::info("QRZ XML session opened for {}", cred.user);
  return session.Key;
}

Result<std::string> ensureHamQTHSession(appRuntime& rt, bool force, const FetchControl& control) {
  std::lock_guard auth(rt.hamqthAuthMu);
  if (!force) {
    std::lock_guard lock(rt.callbookMu);
    // Until this moment the cached id is used without asking the service; an id that was cleared
    // is empty and fails the first test.
    if (!rt.hamqthSessionID.empty() && std::chrono::system_clock::now() < rt.hamqthSessionUntil) {
      return rt.hamqthSessionID;
    }
  }
  Credentials cred = hamqthCredentials(rt);
  if (cred.user.empty() || cred.password.empty()) {
    return loginFailed(rt, kHamQTHKey, cred.user, kHamQTHNotConfigured);
  }

  std::string url =
      serviceURL(kHamQTHService, "/xml.php?p=" + formEncode(cred.password) + "&u=" + formEncode(cred.user));
  auto doc = rt.httpClient->getXML(url, control);
  if (!doc) {
    std::string text = withoutSecrets(doc.message(), {cred.password});
    if (wasCancelled(control)) return Error{text};
    return loginFailed(rt, kHamQTHKey, cred.user, text);
  }
  HamQTHReply reply = readHamQTHReply(*doc);
  if (reply.SessionID.empty()) {
    std::string reason = reply.Error.empty() ? "no session id in the reply" : reply.Error;
    return loginFailed(rt, kHamQTHKey, cred.user, withoutSecrets("HamQTH login failed: " + reason, {cred.password}));
  }
  // Counted from the arrival of the reply: a login answered at 12:00:00 is used until 12:55:00.
  auto until = std::chrono::system_clock::now() + kHamQTHSessionLife;
  {
    std::lock_guard lock(rt.callbookMu);
    rt.hamqthSessionID = reply.SessionID;
    rt.hamqthSessionUntil = until;
    auto& s = rt.callbookStatus[kHamQTHKey];
    s.Provider = kHamQTHProviderName;
    s.Username = cred.user;
    s.Connected = true;
    s.AccountStatus = "Authenticated";
    s.SessionExpires = rfc3339UTC(until);
    s.LastError.clear();
    s.LastMessage = "Session authenticated and cached in memory";
  }
  spdlog::info("HamQTH session opened for {}", cred.user);
  return reply.SessionID;
}

bool qrzSessionRejected(std::string_view errorText) {
  std::string t = toLower(errorText);
  return t.find("session") != std::string::npos && containsAny(t, {"timeout", "expired", "invalid"});
}

// The word "session" is enough here, without a second word as for QRZ.
bool hamQTHSessionRejected(std::string_view errorText) {
  return containsAny(toLower(errorText), {"session", "expired", "not logged", "wrong id"});
}

void updateProviderStatus(appRuntime& rt, const std::string& key,
                          const std::function<void(callbookProviderStatus&)>& change) {
  std::lock_guard lock(rt.callbookMu);
  auto [it, added] = rt.callbookStatus.try_emplace(key);
  if (added) it->second.Provider = providerDisplayName(key);
  // The callback runs while callbookMu is held, so it must not call a function that takes this
  // lock.
  change(it->second);
}

void clearCallbookSession(appRuntime& rt, const std::string& key, const std::string& message) {
  std::lock_guard lock(rt.callbookMu);
  if (key == kQRZKey) {
    rt.qrzSessionKey.clear();
  } else if (key == kHamQTHKey) {
    rt.hamqthSessionID.clear();
    rt.hamqthSessionUntil = {};
  } else {
    // An unknown key leaves before try_emplace, so it cannot add a status entry.
    return;
  }
  auto [it, added] = rt.callbookStatus.try_emplace(key);
  if (added) it->second.Provider = providerDisplayName(key);
  it->second.Connected = false;
  it->second.SessionExpires.clear();
  it->second.LastMessage = message;
}

void markCallbooksOffline(appRuntime& rt, const std::string& reason) {
  std::lock_guard lock(rt.callbookMu);
  // Only providers that already have an entry are marked; none is created here.
  for (auto& [key, s] : rt.callbookStatus) {
    s.Connected = false;
    if (!trimSpace(reason).empty()) s.LastError = reason;
  }
  rt.qrzSessionKey.clear();
  rt.hamqthSessionID.clear();
  rt.hamqthSessionUntil = {};
}

callbookProviderStatus providerStatusCopy(appRuntime& rt, const std::string& key) {
  std::lock_guard lock(rt.callbookMu);
  // Uses find, so asking for an unknown provider does not add it to the map.
  auto it = rt.callbookStatus.find(key);
  if (it != rt.callbookStatus.end()) return it->second;
  callbookProviderStatus s;
  s.Provider = providerDisplayName(key);
  return s;
}

std::map<std::string, callbookProviderStatus> callbookStatusCopy(appRuntime& rt) {
  std::lock_guard lock(rt.callbookMu);
  return rt.callbookStatus;
}

}  // namespace lumivar
