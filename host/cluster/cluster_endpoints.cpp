/*
 * Turns the three POST routes of the cluster session into calls on connectCluster,
 * sendClusterCommand and disconnectCluster. Each handler replies at the first refusal that
 * applies, starting with the method, so nothing is dialled or sent to the node before the input
 * has passed. Connect starts from the saved settings, lays the request's body over them and
 * validates the result, so saved values get the same checks as supplied ones.
 */
#include "cluster/cluster_endpoints.hpp"

#include <mutex>

#include "cluster/cluster_session.hpp"
#include "cluster/cluster_text.hpp"
#include "common/text.hpp"
#include "server/app_runtime.hpp"
#include "server/response.hpp"

namespace lumivar {

namespace {

bool requirePost(const HttpRequest& req, HttpResponse& res) {
  if (req.method == "POST") return true;
  res.setHeader("Allow", "POST");
  writeError(res, 405, "POST required");
  return false;
}

}  // namespace

void handleClusterConnect(appRuntime& rt, const HttpRequest& req, HttpResponse& res) {
  if (!requirePost(req, res)) return;
  if (!rt.moduleEnabled("dxcluster")) return writeError(res, 403, "DX cluster module disabled");
  auto settings = savedClusterSettings(rt);
  // No settings means that a session exists: a repeated connect succeeds, and its body is not
  // looked at.
  if (!settings) return writeJSON(res, sortedObject({{"ok", true}, {"message", "Already connected"}}));
  // An oversized body must not pass for a connect without overrides. Without a body the saved TLS
  // flag stands; with one, a missing use_tls turns TLS off.
  if (!req.body.empty() || req.bodyTooLarge) {
    auto body = decodeJSONBody(req, kClusterConnectBodyLimit);
    if (!body || !applyClusterOverrides(*settings, *body)) return writeError(res, 400, kInvalidClusterSettings);
  }
  if (auto st = validateClusterSettings(*settings); !st) return writeError(res, 400, st.message());
  auto out = connectCluster(rt, *settings, [&req] { return req.cancelled(); });
  if (out.status != 200) return writeError(res, out.status, out.error);
  if (out.alreadyConnected) return writeJSON(res, sortedObject({{"ok", true}, {"message", "Already connected"}}));
  writeJSON(res, sortedObject({{"ok", true},
                               {"host", settings->host},
                               {"port", settings->port},
                               {"login_name", settings->loginName},
                               {"tls", settings->useTLS},
                               {"password_supplied", !settings->password.empty()}}));
}

void handleClusterCommand(appRuntime& rt, const HttpRequest& req, HttpResponse& res) {
  if (!requirePost(req, res)) return;
  auto body = decodeJSONBody(req, kClusterCommandBodyLimit);
  if (!body || !body->is_object()) return writeError(res, 400, "Invalid command request");
  std::string command;
  // A missing or null command stays empty and is refused by the next check.
  if (auto it = body->find("command"); it != body->end() && !it->is_null()) {
    if (!it->is_string()) return writeError(res, 400, "Invalid command request");
    command = trimSpace(it->get<std::string>());
  }
  if (command.empty() || hasLineBreak(command)) {
    return writeError(res, 400, "Enter one cluster command without line breaks");
  }
  auto out = sendClusterCommand(rt, command);
  if (out.status != 200) return writeError(res, out.status, out.error);
  writeJSON(res, sortedObject({{"ok", true}, {"command", command}}));
}

void handleClusterDisconnect(appRuntime& rt, const HttpRequest& req, HttpResponse& res) {
  if (!requirePost(req, res)) return;
  disconnectCluster(rt);
  {
    // disconnectCluster takes mu itself and leaves the last error in place, so clearing it needs a
    // lock of its own after the call.
    std::unique_lock lock(rt.mu);
    rt.clusterLastError.clear();
  }
  writeJSON(res, sortedObject({{"ok", true}}));
}

}  // namespace lumivar
