/*
 * Serves the callbook HTTP routes: each handler checks the request, passes the work to the session
 * or lookup layer together with the shared runtime, and writes either a JSON reply or an error.
 * Connect and test share one login path and differ in whether a new login is forced and in one
 * reply field. The request's own cancelled state goes down with lookups and logins, so that work
 * for a client that has left can stop.
 */
#include "callbook/callbook_endpoints.hpp"

#include "callbook/callbook_lookup.hpp"
#include "callbook/callbook_sessions.hpp"
#include "common/text.hpp"
#include "integrations/utf8_text.hpp"
#include "launch/identity.hpp"
#include "server/app_runtime.hpp"
#include "server/response.hpp"
#include "services/network_evidence.hpp"

namespace lumivar {

namespace {

// The callback refers to the request instead of copying it, so the control must not outlive the
// handler call that owns the request.
FetchControl untilClientLeaves(const HttpRequest& req) {
  FetchControl control;
  control.cancelled = [&req] { return req.cancelled(); };
  return control;
}

// Trimmed and lower-cased because callers compare it exactly with the provider keys: " QRZ "
// becomes "qrz". An absent parameter must stay distinguishable from a wrong one, since clearing
// accepts an empty name and login does not.
std::string serviceParam(const HttpRequest& req) { return toLower(trimSpace(req.param("service"))); }

bool freshParam(const HttpRequest& req) {
  std::string v = trimSpace(req.param("fresh"));
  return v == "1" || equalFold(v, "true");
}

// Connect and test: the same checks, a login (forced for a test), the provider's status in the reply.
void login(appRuntime& rt, const HttpRequest& req, HttpResponse& res, bool force) {
  if (req.method != "POST") {
    writeError(res, 405, "POST required");
    return;
  }
  std::string service = serviceParam(req);
  if (service != kQRZKey && service != kHamQTHKey) {
    writeError(res, 400, "Choose qrz or hamqth");
    return;
  }
  if (!rt.moduleEnabled(service)) {
    writeError(res, 403, toUpperASCII(service) + " is disabled");
    return;
  }
  auto control = untilClientLeaves(req);
  auto session = service == kQRZKey ? ensureQRZSession(rt, force, control) : ensureHamQTHSession(rt, force, control);
  if (!session) {
    writeError(res, 502, session.message());
    return;
  }
  // Copied only after the session call has succeeded, so the reply shows the status as that login
  // left it.
  auto status = providerStatusCopy(rt, service);
  touchInternetService(rt, service);
  JSONMembers out;
  out["ok"] = true;
  out["status"] = providerStatusToJSON(status);
  if (!force) out["session_ready"] = true;
  writeJSON(res, sortedObject(std::move(out)));
}

}  // namespace

void handleCallbook(appRuntime& rt, const HttpRequest& req, HttpResponse& res) {
  auto answer = lookupCallbook(rt, req.param("call"), req.param("service"), freshParam(req), untilClientLeaves(req));
  // Set before the outcome is looked at, so it covers errors as well as records.
  res.setHeader("Cache-Control", "no-store");
  if (answer.status != 200) {
    writeError(res, answer.status, answer.error);
    return;
  }
  writeJSON(res, answer.body);
}

void handleCallbookStatus(appRuntime& rt, const HttpRequest& req, HttpResponse& res) {
  if (req.method != "GET") {
    writeError(res, 405, "GET required");
    return;
  }
  JSONMembers providers;
  for (const auto& [key, status] : callbookStatusCopy(rt)) providers[key] = providerStatusToJSON(status);
  JSONMembers out;
  out["providers"] = sortedObject(std::move(providers));
  out["current_version"] = kBaseVersion;
  res.setHeader("Cache-Control", "no-store");
  writeJSON(res, sortedObject(std::move(out)));
}

void handleCallbookConnect(appRuntime& rt, const HttpRequest& req, HttpResponse& res) { login(rt, req, res, false); }

void handleCallbookTest(appRuntime& rt, const HttpRequest& req, HttpResponse& res) { login(rt, req, res, true); }

// Unlike login, this doesn't ask whether the module is enabled, so the session of a switched-off
// provider can still be dropped. The reply echoes the normalised name, which stays empty when none
// was given, although both sessions were cleared.
void handleCallbookSessionClear(appRuntime& rt, const HttpRequest& req, HttpResponse& res) {
  if (req.method != "POST") {
    writeError(res, 405, "POST required");
    return;
  }
  std::string service = serviceParam(req);
  if (service.empty() || service == "all") {
    clearCallbookSession(rt, kQRZKey, kOperatorClearedMessage);
    clearCallbookSession(rt, kHamQTHKey, kOperatorClearedMessage);
  } else if (service == kQRZKey || service == kHamQTHKey) {
    clearCallbookSession(rt, service, kOperatorClearedMessage);
  } else {
    writeError(res, 400, "Choose qrz, hamqth, or all");
    return;
  }
  JSONMembers out;
  out["ok"] = true;
  out["service"] = validUTF8(service);
  writeJSON(res, sortedObject(std::move(out)));
}

}  // namespace lumivar
