/*
 * Decodes the logger requests, hands them to the logger actions and turns each outcome into JSON
 * or an error text. Every handler checks the method first, then the whole body, and calls its
 * action only when all members have a usable type, so a malformed request changes nothing. Success
 * and failure of an action both leave through reply; GET of the configuration reads the runtime
 * directly.
 */
#include "integrations/logger_endpoints.hpp"

#include <mutex>
#include <optional>
#include <shared_mutex>

#include "config/config_json.hpp"
#include "integrations/logger_actions.hpp"
#include "server/app_runtime.hpp"
#include "server/response.hpp"

namespace lumivar {

namespace {

using nlohmann::json;
using ojson = nlohmann::ordered_json;

// On a mismatch the 405 reply is already written, so the caller must just return.
bool methodIs(const HttpRequest& req, HttpResponse& res, const char* method) {
  if (req.method == method) return true;
  res.setHeader("Allow", method);
  writeError(res, 405, std::string(method) + " required");
  return false;
}

// A text member: absent or null gives empty; any other kind fails.
bool textMember(const json& body, const char* key, std::string& out) {
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

// On failure the given members are dropped and only the text is sent. On success the outcome's
// extra members replace given ones of the same name, and "ok" is set last so neither can change
// it.
void reply(HttpResponse& res, const loggerOutcome& out, JSONMembers members) {
  if (!out.ok()) {
    writeError(res, out.status, out.message);
    return;
  }
  for (const auto& [k, v] : out.extra.items()) members[k] = v;
  members["ok"] = true;
  writeJSON(res, sortedObject(std::move(members)));
}

// The two locks are taken one after the other and never nested, so the settings and the statuses
// may come from slightly different moments.
void getLoggerConfig(appRuntime& rt, HttpResponse& res) {
  JSONMembers out;
  {
    std::shared_lock lock(rt.mu);
    out["active_logger"] = rt.cfg.ActiveLogger;
    out["auto_start"] = rt.cfg.LoggerAutoStart;
    ojson modules = ojson::object();
    for (const auto& [key, m] : rt.cfg.Modules) modules[key] = moduleToJSON(m);
    out["modules"] = std::move(modules);
  }
  ojson status = ojson::object();
  ojson contacts = ojson::object();
  {
    std::lock_guard lock(rt.loggerMu);
    for (const auto& [k, v] : rt.loggerStatus) status[k] = v;
    for (const auto& [k, v] : rt.loggerLastContact) contacts[k] = v;
  }
  out["status"] = std::move(status);
  out["contacts"] = std::move(contacts);
  writeJSON(res, sortedObject(std::move(out)));
}

}  // namespace

void handleLoggerConfig(appRuntime& rt, const HttpRequest& req, HttpResponse& res) {
  if (req.method == "GET") {
    getLoggerConfig(rt, res);
    return;
  }
  if (req.method != "POST") {
    res.setHeader("Allow", "GET, POST");
    writeError(res, 405, "GET or POST required");
    return;
  }
  auto body = decodeJSONBody(req, kLoggerBodyLimit);
  std::string active;
  bool autoStart = false;
  std::optional<moduleConfig> module;
  // The short-circuit order matters: the body is dereferenced only once it decoded, and searched
  // by key only once it is an object. Later steps run only while valid holds.
  bool valid = body && body->is_object() && textMember(*body, "active_logger", active);
  if (valid) {
    auto a = body->find("auto_start");
    if (a != body->end() && !a->is_null()) {
      valid = a->is_boolean();
      if (valid) autoStart = a->get<bool>();
    }
  }
  // An absent or null module leaves the optional empty, which tells applyLoggerConfig that no
  // module was sent, as opposed to one with default values.
  if (valid) {
    auto m = body->find("module");
    if (m != body->end() && !m->is_null()) {
      auto decoded = decodeModuleJSON("module", *m);
      valid = decoded.isOk();
      if (valid) module = *decoded;
    }
  }
  if (!valid) {
    writeError(res, 400, "Invalid logger configuration");
    return;
  }
  loggerOutcome out = applyLoggerConfig(rt, active, autoStart, module);
  reply(res, out, {{"message", out.message}});
}

void handleLoggerTest(appRuntime& rt, const HttpRequest& req, HttpResponse& res) {
  if (!methodIs(req, res, "POST")) return;
  auto body = decodeJSONBody(req, kLoggerBodyLimit);
  std::string name;
  moduleConfig module;
  bool valid = body && body->is_object() && textMember(*body, "name", name);
  if (valid) {
    auto m = body->find("module");
    // An absent module is decoded as JSON null, so a body of just {"name": "manual"} goes through
    // the same path as a full one.
    auto decoded = decodeModuleJSON("module", m == body->end() ? json(nullptr) : *m);
    valid = decoded.isOk();
    if (valid) module = *decoded;
  }
  if (!valid) {
    writeError(res, 400, "Invalid test request");
    return;
  }
  // The callback refers to req, so it may be used only until this call returns.
  loggerOutcome out = testLogger(rt, name, module, [&req] { return req.cancelled(); });
  reply(res, out, {{"name", name}, {"message", out.message}});
}

void handleLoggerSend(appRuntime& rt, const HttpRequest& req, HttpResponse& res) {
  if (!methodIs(req, res, "POST")) return;
  auto body = decodeJSONBody(req, kLoggerBodyLimit);
  std::string name;
  std::string call;
  std::string grid;
  // An absent call or grid passes as empty text; only a wrong type, such as an array, is refused
  // here.
  if (!body || !body->is_object() || !textMember(*body, "name", name) || !textMember(*body, "call", call) ||
      !textMember(*body, "grid", grid)) {
    writeError(res, 400, "Invalid send request");
    return;
  }
  loggerOutcome out = sendToLogger(rt, name, call, grid, [&req] { return req.cancelled(); });
  reply(res, out, {});
}

}  // namespace lumivar
