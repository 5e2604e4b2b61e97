// Callbook sessions: logging in to QRZ XML and HamQTH with the operator's stored credentials, keeping
// the session token in memory, renewing it, forgetting it, and the per-provider status record.
//
// Locks: a provider's auth lock (qrzAuthMu, hamqthAuthMu) is held across its login request, so that
// concurrent lookups share one login; callbookMu guards the session fields and the status map and is
// taken after an auth lock, never held across a request, never together with mu. Credentials are
// copied under mu (read) while the auth lock is held.
//
// Passwords and session tokens travel in query strings because the services require it. They never
// reach a status, an error text or a log line: error texts are built without the address, and
// withoutSecrets() removes any copy of a secret a text might still carry.
#pragma once

#include <chrono>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>

#include "callbook/provider_status.hpp"
#include "common/result.hpp"
#include "services/outbound_http.hpp"

namespace lumivar {

class appRuntime;

/** How long a HamQTH session is used after the login that produced it (55 minutes). */
inline constexpr std::chrono::seconds kHamQTHSessionLife{3300};

inline constexpr const char* kQRZNotConfigured = "QRZ XML credentials are not configured";
inline constexpr const char* kHamQTHNotConfigured = "HamQTH credentials are not configured";
inline constexpr const char* kQRZNonSubscriber = "Non-subscriber / limited XML data";
inline constexpr const char* kSessionRejectedMessage = "Session rejected; reauthenticating";
inline constexpr const char* kOperatorClearedMessage = "Session cleared by operator";
inline constexpr const char* kCredentialsChangedMessage = "Credentials or module settings changed";

/**
 * The QRZ session key: the cached one unless `force`, else a fresh login (one at a time). A refused
 * login keeps a key cached before. The error is the operator-facing reason ("QRZ login failed: …",
 * the missing-credentials text, or the transport error), with no secret in it.
 */
Result<std::string> ensureQRZSession(appRuntime& rt, bool force, const FetchControl& control = {});

/** The HamQTH session id: the cached one while it is younger than 55 minutes (unless `force`), else a
 *  fresh login. Errors as for QRZ. */
Result<std::string> ensureHamQTHSession(appRuntime& rt, bool force, const FetchControl& control = {});

/** True when a QRZ lookup error means the session must be renewed ("session" and one of "timeout",
 *  "expired", "invalid", in any case). */
bool qrzSessionRejected(std::string_view errorText);

/** True when a HamQTH lookup error means the session must be renewed (any of "session", "expired",
 *  "not logged", "wrong id", in any case). */
bool hamQTHSessionRejected(std::string_view errorText);

/** Applies `change` to one provider's status under callbookMu (creating the entry when missing). */
void updateProviderStatus(appRuntime& rt, const std::string& key,
                          const std::function<void(callbookProviderStatus&)>& change);

/** Forgets a provider's session ("qrz" or "hamqth"): not connected, no session expiry, `message` as the
 *  last message; the other members keep their values. */
void clearCallbookSession(appRuntime& rt, const std::string& key, const std::string& message);

/** The internet is gone: every provider not connected (the reason, when not blank, as its last error)
 *  and every session field cleared, under callbookMu alone. */
void markCallbooksOffline(appRuntime& rt, const std::string& reason);

/** A copy of one provider's status (an empty record with the display name when unknown). */
callbookProviderStatus providerStatusCopy(appRuntime& rt, const std::string& key);

/** A copy of the whole status map. */
std::map<std::string, callbookProviderStatus> callbookStatusCopy(appRuntime& rt);

/** The text with every copy of each secret replaced by "***": as written, and in any form a service
 *  may echo it (percent-encoded with either case of hexadecimal digits, '+' for a space, any mix).
 *  A secret of any length is removed, even where a short one makes the text hard to read. */
std::string withoutSecrets(std::string text, std::initializer_list<std::string_view> secrets);

}  // namespace lumivar
