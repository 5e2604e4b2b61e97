// The shack network's login form arrives from other computers, and its cookie comes back with every
// request. Any form body gets a redirect with the cookie, a refusal or "too large", never a crash; a
// browser's encoding of any token, among any other fields, logs in; and the cookie the host sets reads
// back as that token. The form is written by the host's own form encoder (that of place look-ups), so
// its round trip through the reader is checked too. The input is fields separated by NUL bytes, the last one the token;
// the whole input is also posted as it stands.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/text.hpp"
#include "config/app_config.hpp"
#include "server/admission.hpp"
#include "server/app_runtime.hpp"
#include "server/http_message.hpp"
#include "server/login.hpp"
#include "services/geocode.hpp"

namespace {

using namespace lumivar;

void check(bool ok) {
  if (!ok) std::abort();
}

HttpResponse postLogin(appRuntime& rt, std::string body) {
  // Each attempt from an address of its own, so that the slow-down after a wrong token (which answers
  // an address's next guess with 429) does not decide what is checked here.
  static uint32_t next = 0;
  uint32_t n = ++next % 0xFFFFFF;
  HttpRequest req;
  req.method = "POST";
  req.path = "/login";
  req.remoteAddr =
      "127." + std::to_string(n >> 16) + "." + std::to_string((n >> 8) & 0xFF) + "." + std::to_string(n & 0xFF);
  req.localAddr = "127.0.0.1";
  req.localPort = 17835;
  req.setHeader("Host", "127.0.0.1:17835");
  req.setHeader("Content-Type", "application/x-www-form-urlencoded");
  req.body = std::move(body);
  HttpResponse res;
  handleLogin(rt, req, res);
  return res;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static appRuntime rt{"integration", defaultConfig(), ""};
  std::string_view input(reinterpret_cast<const char*>(data), size);

  std::vector<std::string> pieces;
  for (size_t at = 0;;) {
    size_t nul = input.find('\0', at);
    pieces.emplace_back(input.substr(at, nul == std::string_view::npos ? std::string_view::npos : nul - at));
    if (nul == std::string_view::npos) break;
    at = nul + 1;
  }
  std::string token = trimSpace(pieces.back());
  pieces.pop_back();
  {
    std::unique_lock lock(rt.mu);
    rt.cfg.LANAuthToken = token;
  }

  // The input as a body: only a body holding the token (once decoded) may log in.
  HttpResponse raw = postLogin(rt, std::string(input));
  check(raw.status == 302 || raw.status == 401 || raw.status == 413);
  check((raw.status == 413) == (size > kLoginBodyLimit));
  check(raw.hasHeader("Set-Cookie") == (raw.status == 302));
  if (raw.status == 302) check(!token.empty() && percentDecode(input, true).find(token) != std::string::npos);

  // The same pieces as a browser sends them: pairs of other fields, then the token.
  std::string body;
  std::vector<std::pair<std::string, std::string>> fields;
  for (size_t i = 0; i + 1 < pieces.size(); i += 2) {
    std::string key = "f" + pieces[i];  // never "token"
    body += formEncode(key) + "=" + formEncode(pieces[i + 1]) + "&";
    fields.emplace_back(key, pieces[i + 1]);
  }
  body += "token=" + formEncode(token);
  fields.emplace_back("token", token);

  std::string path;
  std::multimap<std::string, std::string> query;
  splitTarget("/login?" + body, path, query);
  std::vector<std::pair<std::string, std::string>> read(query.begin(), query.end());
  std::sort(fields.begin(), fields.end());
  std::sort(read.begin(), read.end());
  check(path == "/login" && read == fields);

  HttpResponse res = postLogin(rt, body);
  if (body.size() > kLoginBodyLimit) {
    check(res.status == 413);
  } else if (token.empty()) {
    check(res.status == 401 && !res.hasHeader("Set-Cookie"));
  } else {
    check(res.status == 302 && res.header("Location") == "/?mode=integration");
    // The cookie, sent back among others, reads as the token.
    std::string cookie = res.header("Set-Cookie");
    cookie = cookie.substr(0, cookie.find(';'));
    HttpRequest next;
    next.setHeader("Cookie", "theme=dark; " + cookie + "; lang=en");
    check(percentDecode(requestCookie(next, kStationTokenCookie), false) == token);
  }
  return 0;
}
