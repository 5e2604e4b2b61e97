/*
 * Makes small blocking HTTP GETs and judges the replies. splitHTTPURL takes the address apart and
 * getOnce runs one exchange on its own connection. waitForServerReady repeats that until a good
 * status or the deadline, while probeExistingAnalyzer asks once and checks status, JSON, required
 * fields and, when a key is given, the proof, in that order.
 */
#include "launch/instance_probe.hpp"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>
#include <thread>

#include "common/clock.hpp"
#include "common/text.hpp"
#include "launch/instance_key.hpp"

namespace lumivar {

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using tcp = net::ip::tcp;

// A longer reply makes the read fail with an error; it is not cut short.
constexpr size_t kMaxReplyBody = 64u << 10;

struct SplitURL {
  std::string host;       // as in the URL, with brackets for IPv6
  std::string port;       // "80" when the URL names none
  std::string hostField;  // host[:port] as the URL wrote it, for the Host header
  std::string target;     // path with query
};

Result<SplitURL> splitHTTPURL(const std::string& url) {
  if (url.rfind("http://", 0) != 0) return Error{"unsupported address " + quoteText(url)};
  size_t slash = url.find('/', 7);
  SplitURL out;
  out.hostField = url.substr(7, slash == std::string::npos ? std::string::npos : slash - 7);
  out.target = slash == std::string::npos ? "/" : url.substr(slash);
  if (out.hostField.empty()) return Error{"address without a host: " + quoteText(url)};
  size_t close = out.hostField.rfind(']');
  size_t colon = out.hostField.rfind(':');
  // Only a colon after the closing bracket starts a port: "[::1]" has its last colon inside the
  // brackets and gets port 80, while "[::1]:8080" splits before 8080.
  if (colon != std::string::npos && (close == std::string::npos || colon > close)) {
    out.host = out.hostField.substr(0, colon);
    out.port = out.hostField.substr(colon + 1);
  } else {
    out.host = out.hostField;
    out.port = "80";
  }
  // The resolver takes the bare IPv6 address; hostField keeps the brackets for the Host header.
  if (out.host.size() >= 2 && out.host.front() == '[' && out.host.back() == ']') {
    out.host = out.host.substr(1, out.host.size() - 2);
  }
  return out;
}

struct Reply {
  int status = 0;
  std::string body;
  std::string proof;  // the instance-proof header, when the request carried a challenge
};

// One GET over a fresh connection, the whole exchange (connect, request, reply) within `timeout`.
Result<Reply> getOnce(const std::string& url, std::chrono::milliseconds timeout, const std::string& challenge = "") {
  auto parts = splitHTTPURL(url);
  if (!parts) return Error{parts.message()};
  auto fail = [&](const beast::error_code& ec) { return Error{"Get " + quoteText(url) + ": " + ec.message()}; };
  net::io_context ioc;
  beast::error_code ec;
  tcp::resolver resolver(ioc);
  auto endpoints = resolver.resolve(parts->host, parts->port, tcp::resolver::numeric_service, ec);
  if (ec) return fail(ec);
  beast::tcp_stream stream(ioc);
  http::request<http::empty_body> req{http::verb::get, parts->target, 11};
  req.set(http::field::host, parts->hostField);
  req.keep_alive(false);
  if (!challenge.empty()) req.set(kInstanceChallengeHeader, challenge);
  beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  parser.body_limit(kMaxReplyBody);
  // Stays in place until a handler stores the real result, so a chain that never finished counts
  // as a failure.
  beast::error_code outcome = net::error::timed_out;
  // Set once and not renewed between steps, so connect, write and read share a single time budget.
  stream.expires_after(timeout);
  stream.async_connect(endpoints, [&](beast::error_code connectEc, const tcp::endpoint&) {
    if (connectEc) {
      outcome = connectEc;
      return;
    }
    http::async_write(stream, req, [&](beast::error_code writeEc, size_t) {
      if (writeEc) {
        outcome = writeEc;
        return;
      }
      http::async_read(stream, buffer, parser, [&](beast::error_code readEc, size_t) { outcome = readEc; });
    });
  });
  // Returns when no handler is left to run. The handlers hold references to locals of this
  // function, so it must not return before that.
  ioc.run();
  if (outcome) return fail(outcome);
  Reply reply;
  reply.status = static_cast<int>(parser.get().result_int());
  reply.body = std::move(parser.get().body());
  if (auto it = parser.get().find(kInstanceProofHeader); it != parser.get().end())
    reply.proof = std::string(it->value());
  return reply;
}

}  // namespace

Status waitForServerReady(const std::string& url, std::chrono::milliseconds limit) {
  using namespace std::chrono;
  if (limit <= milliseconds::zero()) limit = seconds(8);
  // A malformed address can never become ready, so it is reported at once and not retried until
  // the limit.
  if (auto parts = splitHTTPURL(url); !parts) return wrapError("build readiness request", parts.message());
  auto deadline = steady_clock::now() + limit;
  std::string last;
  for (int attempt = 1; steady_clock::now() < deadline; ++attempt) {
    auto res = getOnce(url, milliseconds(600));
    if (res && (res->status == 204 || res->status == 200)) return {};
    last = res ? "readiness endpoint returned HTTP " + std::to_string(res->status) : res.message();
    auto now = steady_clock::now();
    if (now >= deadline) break;
    // The first ten pauses are short to catch a quick start; later ones are 200 ms. The sleep is
    // cut to the time left before the deadline.
    auto pause = attempt <= 10 ? milliseconds(100) : milliseconds(200);
    std::this_thread::sleep_for(std::min<steady_clock::duration>(pause, deadline - now));
  }
  if (last.empty()) last = "readiness timeout";
  return Error{"local integration server was not ready within " + formatMillis(limit) + ": " + last};
}

Result<analyzerProbe> probeExistingAnalyzer(const std::string& base, std::chrono::milliseconds timeout,
                                            const std::string& instanceKey) {
  if (timeout <= std::chrono::milliseconds::zero()) timeout = std::chrono::seconds(1);
  std::string root = base;
  while (!root.empty() && root.back() == '/') root.pop_back();
  // Without a key no challenge header is sent and the proof check below is skipped.
  std::string challenge = instanceKey.empty() ? std::string() : newInstanceChallenge();
  auto res = getOnce(root + "/api/version", timeout, challenge);
  if (!res) return Error{res.message()};
  if (res->status != 200) return Error{"existing listener returned HTTP " + std::to_string(res->status)};
  std::string body = res->body.substr(0, 65536);
  // The last argument turns exceptions off; bad JSON gives a discarded value, tested next.
  auto doc = nlohmann::json::parse(body, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return Error{"existing listener sent an unreadable version reply"};
  // A missing or non-string field reads as empty, so an absent version or bind address is
  // tolerated while name and mode are required.
  auto text = [&](const char* key) {
    auto it = doc.find(key);
    return it != doc.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  analyzerProbe probe{text("name"), text("version"), text("mode"), text("bind"), text("launch_url")};
  if (probe.Name.empty() || probe.Mode.empty()) return Error{"listener is not a recognized ORVEX analyzer instance"};
  auto parts = splitHTTPURL(root);
  std::string address = parts ? parts->hostField : std::string();
  // If no challenge could be made, the expected proof is empty and matches nothing, so the
  // listener is refused.
  if (!instanceKey.empty() && !instanceProofMatches(instanceProof(instanceKey, challenge, address), res->proof)) {
    return Error{"listener is an instance of another user"};
  }
  return probe;
}

}  // namespace lumivar
