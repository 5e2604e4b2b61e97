#include "server/login.hpp"

#include <chrono>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>

#include "common/text.hpp"
#include "server/admission.hpp"
#include "server/app_runtime.hpp"
#include "server/response.hpp"

namespace lumivar {

namespace {

constexpr const char* kLoginPage = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>ORVEX Station Login</title>
<style>
body{margin:0;min-height:100vh;display:flex;align-items:center;justify-content:center;background:#0d1117;color:#e6edf3;font-family:system-ui,-apple-system,"Segoe UI",sans-serif}
form{background:#161b22;border:1px solid #30363d;border-radius:10px;padding:28px 32px;width:300px;box-shadow:0 8px 24px rgba(0,0,0,.4)}
h1{margin:0 0 6px;font-size:22px;letter-spacing:.08em}
h1 small{font-size:12px;font-weight:400;letter-spacing:.04em;color:#8b949e}
p{margin:0 0 18px;color:#8b949e;font-size:14px}
p.error{margin:-8px 0 14px;color:#f85149}
input{box-sizing:border-box;width:100%;padding:9px 10px;margin-bottom:14px;border-radius:6px;border:1px solid #30363d;background:#0d1117;color:#e6edf3;font-size:15px}
button{width:100%;padding:9px;border:0;border-radius:6px;background:#2f81f7;color:#fff;font-size:15px;cursor:pointer}
</style>
</head>
<body>
<form method="post" action="/login">
<h1>LUMIVAR <small>by ORVEX</small></h1>
<p>Enter the station-network token.</p>
<input type="password" name="token" autocomplete="current-password" aria-label="Station token" autofocus>
<button type="submit">Connect</button>
</form>
</body>
</html>
)";

constexpr const char* kInvalidToken = "Invalid station token";

// A browser that posted the form is answered with the form again, so the operator can retry; other
// clients get the plain-text refusal.
bool wantsPage(const HttpRequest& req) { return toLower(req.header("Accept")).find("text/html") != std::string::npos; }

// The page asks for a secret: no other site may frame it, and it runs nothing.
void setPageHeaders(HttpResponse& res) {
  res.setHeader("Cache-Control", "no-store");
  res.setHeader("X-Content-Type-Options", "nosniff");
  res.setHeader("Content-Security-Policy",
                "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'; frame-ancestors 'none'");
}

// The page, with the refusal of the last attempt under its prompt when there was one (`refusal` is
// our own text, never the client's).
std::string loginPage(const std::string& refusal) {
  std::string page = kLoginPage;
  if (!refusal.empty()) {
    const std::string prompt = "<p>Enter the station-network token.</p>\n";
    page.insert(page.find(prompt) + prompt.size(), "<p class=\"error\" role=\"alert\">" + refusal + "</p>\n");
  }
  return page;
}

// The refusal in the form the client asked for: the page again for a browser, else plain text.
void refuse(const HttpRequest& req, HttpResponse& res, int status, const std::string& text) {
  if (wantsPage(req)) {
    setPageHeaders(res);
    res.status = status;
    res.setContent(loginPage(text), "text/html; charset=utf-8");
  } else {
    writeError(res, status, text);
  }
}

// This computer through the loopback listener, or the shack network through its own listener.
bool addressedToUs(const HttpRequest& req) {
  if (!originIsOwn(req)) return false;
  return (isLoopbackRemote(req) && hostNamesLoopbackListener(req)) || hostNamesShackListener(req);
}

std::string formField(const std::string& body, const std::string& name) {
  std::string path;
  std::multimap<std::string, std::string> fields;
  splitTarget("/?" + body, path, fields);
  auto it = fields.find(name);
  return it == fields.end() ? std::string() : it->second;
}

}  // namespace

void handleLogin(appRuntime& rt, const HttpRequest& req, HttpResponse& res) {
  if (!addressedToUs(req)) {
    writeError(res, 403, "Requests must be addressed to this station's shack-network address.");
    return;
  }
  if (req.method != "POST") {
    setPageHeaders(res);
    res.setContent(loginPage({}), "text/html; charset=utf-8");
    return;
  }
  if (req.bodyTooLarge || req.body.size() > kLoginBodyLimit) {
    writeError(res, 413, "Login form is too large");
    return;
  }
  std::string token;
  std::string mode;
  {
    std::shared_lock lock(rt.mu);
    token = trimSpace(rt.cfg.LANAuthToken);
    mode = rt.mode;
  }
  // A guess sent before the address's slow-down has passed is refused unread: nothing is learnt
  // from it, and no connection is held waiting.
  auto wait = rt.loginThrottle.begin(req.remoteAddr);
  if (wait.count() > 0) {
    auto seconds = std::chrono::ceil<std::chrono::seconds>(wait).count();
    res.setHeader("Retry-After", std::to_string(seconds));
    refuse(req, res, 429, "Too many login attempts; try again in " + std::to_string(seconds) + " s");
    return;
  }
  std::string given = formField(req.body, "token");
  bool correct = !token.empty() && secretEquals(given, token);
  if (!correct) {
    refuse(req, res, 401, kInvalidToken);
    return;
  }
  rt.loginThrottle.succeeded(req.remoteAddr);
  res.setHeader("Set-Cookie", std::string(kStationTokenCookie) + "=" + stationCookieValue(token) +
                                  "; Path=/; HttpOnly; SameSite=Strict");
  res.setHeader("Cache-Control", "no-store");
  // The page reads its operating mode from its address; without it a page opened from another
  // computer would say Integration while the station runs in LAN Mode.
  res.redirect("/?mode=" + mode, 302);
}

}  // namespace lumivar
