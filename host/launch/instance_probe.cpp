#include "launch/instance_probe.hpp"

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "common/clock.hpp"
#include "common/text.hpp"

namespace lumivar {

namespace {

struct SplitURL {
  std::string origin;  // scheme://host:port
  std::string path;    // with query
};

Result<SplitURL> splitHTTPURL(const std::string& url) {
  if (url.rfind("http://", 0) != 0) return Error{"unsupported address " + quoteText(url)};
  size_t slash = url.find('/', 7);
  SplitURL out{url.substr(0, slash), slash == std::string::npos ? "/" : url.substr(slash)};
  if (out.origin.size() <= 7) return Error{"address without a host: " + quoteText(url)};
  return out;
}

std::string transportError(const std::string& url, httplib::Error err) {
  return "Get " + quoteText(url) + ": " + httplib::to_string(err);
}

void setTimeout(httplib::Client& client, std::chrono::milliseconds t) {
  client.set_connection_timeout(t);
  client.set_read_timeout(t);
  client.set_write_timeout(t);
}

}  // namespace

Status waitForServerReady(const std::string& url, std::chrono::milliseconds limit) {
  using namespace std::chrono;
  if (limit <= milliseconds::zero()) limit = seconds(8);
  auto parts = splitHTTPURL(url);
  if (!parts) return wrapError("build readiness request", parts.message());
  httplib::Client client(parts->origin);
  setTimeout(client, milliseconds(600));
  client.set_keep_alive(false);
  auto deadline = steady_clock::now() + limit;
  std::string last;
  for (int attempt = 1; steady_clock::now() < deadline; ++attempt) {
    auto res = client.Get(parts->path);
    if (res && (res->status == 204 || res->status == 200)) return {};
    last = res ? "readiness endpoint returned HTTP " + std::to_string(res->status) : transportError(url, res.error());
    auto now = steady_clock::now();
    if (now >= deadline) break;
    auto pause = attempt <= 10 ? milliseconds(100) : milliseconds(200);
    std::this_thread::sleep_for(std::min<steady_clock::duration>(pause, deadline - now));
  }
  if (last.empty()) last = "readiness timeout";
  return Error{"local integration server was not ready within " + formatMillis(limit) + ": " + last};
}

Result<analyzerProbe> probeExistingAnalyzer(const std::string& base, std::chrono::milliseconds timeout) {
  if (timeout <= std::chrono::milliseconds::zero()) timeout = std::chrono::seconds(1);
  std::string root = base;
  while (!root.empty() && root.back() == '/') root.pop_back();
  auto parts = splitHTTPURL(root + "/api/version");
  if (!parts) return Error{parts.message()};
  httplib::Client client(parts->origin);
  setTimeout(client, timeout);
  auto res = client.Get(parts->path);
  if (!res) return Error{transportError(root + "/api/version", res.error())};
  if (res->status != 200) return Error{"existing listener returned HTTP " + std::to_string(res->status)};
  std::string body = res->body.substr(0, 65536);
  auto doc = nlohmann::json::parse(body, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return Error{"existing listener sent an unreadable version reply"};
  auto text = [&](const char* key) {
    auto it = doc.find(key);
    return it != doc.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  analyzerProbe probe{text("name"), text("version"), text("mode"), text("bind"), text("launch_url")};
  if (probe.Name.empty() || probe.Mode.empty()) return Error{"listener is not a recognized ORVEX analyzer instance"};
  return probe;
}

}  // namespace lumivar
