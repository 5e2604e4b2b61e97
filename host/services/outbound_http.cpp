/*
 * Performs blocking HTTP requests with libcurl, using a new easy handle for each one. send()
 * checks the address and headers, works out the time limit, runs the transfer and turns curl's
 * result into a FetchFailure. Meanwhile libcurl calls back into a Transfer record, whose flags
 * later tell why a callback stopped it. The JSON, text and XML getters go through getBody(), which
 * accepts only status 200 and caps the body. Requests share name lookups and TLS sessions through
 * one locked share handle, which must outlive them.
 */
#include "services/outbound_http.hpp"

#include <curl/curl.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>

#include "common/text.hpp"
#include "common/timings.hpp"
#include "server/admission.hpp"
#include "services/service_urls.hpp"
#include "services/url_redaction.hpp"

namespace lumivar {

namespace {

using std::chrono::milliseconds;
using SteadyClock = std::chrono::steady_clock;

constexpr milliseconds kConnectLimit{10000};  // dial and TLS handshake, as a general-purpose client has

// libcurl's global set-up is not safe once other threads use the library, so it runs while the
// program is still single-threaded: during static initialisation, before main.
struct CurlGlobal {
  CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};
const CurlGlobal curlGlobal;

// A blank variable counts as unset, so a lower-case name holding only spaces still lets the
// capitals apply.
std::string envFirst(const char* a, const char* b) {
  for (const char* name : {a, b}) {
    if (const char* v = std::getenv(name); v && !trimSpace(v).empty()) return trimSpace(v);
  }
  return {};
}

struct URLParts {
  std::string scheme;
  std::string host;
};

// Scheme and host of an address, through libcurl's own parser so both agree on what the address is.
Result<URLParts> splitURL(const std::string& url) {
  CURLU* u = curl_url();
  if (!u) return Error{"out of memory"};
  URLParts parts;
  // With no flags set the parser does not guess a scheme, so "example.org/x" is refused here
  // rather than taken as http.
  CURLUcode rc = curl_url_set(u, CURLUPART_URL, url.c_str(), 0);
  if (rc == CURLUE_OK) {
    char* scheme = nullptr;
    char* host = nullptr;
    if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK) parts.scheme = toLower(scheme);
    if (curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK) parts.host = host;
    curl_free(scheme);
    curl_free(host);
  }
  curl_url_cleanup(u);
  if (rc != CURLUE_OK) return Error{std::string("invalid address: ") + curl_url_strerror(rc)};
  if (parts.scheme != "http" && parts.scheme != "https")
    return Error{"unsupported address scheme " + quoteText(parts.scheme)};
  if (parts.host.empty()) return Error{"invalid address: no host"};
  return parts;
}

bool isLoopbackName(const std::string& host) { return equalFold(host, "localhost") || isLoopbackHost(host); }

// The system's authorities followed by the extra bundle of LUMIVAR_CA_FILE, as one PEM text; empty when
// there is no extra bundle. Built once: test certificates are trusted beside the system's, not instead.
const std::string& combinedCABundle() {
  // A function-local static is built once even when several threads arrive together. It lives
  // until the program ends, which lets send() lend its bytes to libcurl without a copy.
  static const std::string bundle = []() -> std::string {
    const std::string& extra = extraCAFile();
    if (extra.empty()) return {};
    auto readAll = [](const std::string& path) -> std::string {
      std::ifstream in(path, std::ios::binary);
      if (!in) return {};
      return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    std::string added = readAll(extra);
    if (added.empty()) {
      spdlog::info("LUMIVAR_CA_FILE {} could not be read; only the system's authorities are trusted", extra);
      return {};
    }
    std::string system;
    if (CURL* probe = curl_easy_init()) {
      char* path = nullptr;
      if (curl_easy_getinfo(probe, CURLINFO_CAINFO, &path) == CURLE_OK && path) system = readAll(path);
      curl_easy_cleanup(probe);
    }
    return system + "\n" + added;
  }();
  return bundle;
}

// State of one transfer, kept on send()'s stack and reached by both callbacks through a void
// pointer. libcurl reports every stop by onBody() as the same CURLE_WRITE_ERROR, so the flags
// record which one it was.
struct Transfer {
  CURL* easy = nullptr;
  const OutboundRequest* request = nullptr;
  std::string body;
  bool truncated = false;
  bool statusStop = false;
  bool cancelled = false;
  bool sinkStopped = false;
};

// Receives the body piece by piece. Returning less than the piece's length makes libcurl end the
// transfer, so 0 is the stop signal, and a piece that is merely ignored must still return len.
size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t len = size * count;
  if (t->request->onlyOK) {
    long code = 0;
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &code);
    if (code != 200) {
      t->statusStop = true;
      return 0;  // no body is read for a refused status
    }
  }
  if (t->request->sink) {
    long code = 0;
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &code);
    if (code != 200) return len;  // the body of a redirect or refusal is not the requested body
    if (!t->request->sink(std::string_view(data, len))) {
      t->sinkStopped = true;
      return 0;
    }
    return len;
  }
  // The inner minimum keeps the unsigned subtraction from wrapping. With maxBytes 10 and 8 bytes
  // held, room is 2: a 5-byte piece adds 2 bytes and sets truncated, while a 2-byte piece fits
  // exactly and does not.
  size_t room = t->request->maxBytes - std::min(t->request->maxBytes, t->body.size());
  if (len > room) {
    t->body.append(data, room);
    t->truncated = true;
    return 0;  // stops the transfer: nothing beyond the cap is buffered
  }
  t->body.append(data, len);
  return len;
}

// Polls the caller's cancel test during the transfer. A non-zero result makes libcurl end it with
// CURLE_ABORTED_BY_CALLBACK; without a test the request cannot be cancelled.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  const auto& cancelled = t->request->control.cancelled;
  if (cancelled && cancelled()) {
    t->cancelled = true;
    return 1;
  }
  return 0;
}

bool hasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

}  // namespace

// Holds one mutex per kind of shared data, so that a thread using the name cache does not hold up
// another using TLS sessions.
struct IntegrationHTTPClient::Shared {
  CURLSH* share = nullptr;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;

  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<Shared*>(user)->locks[static_cast<size_t>(data)].lock();
  }
  static void unlock(CURL*, curl_lock_data data, void* user) {
    static_cast<Shared*>(user)->locks[static_cast<size_t>(data)].unlock();
  }
};

ProxySettings proxySettingsFromEnvironment() {
  return {envFirst("http_proxy", "HTTP_PROXY"), envFirst("https_proxy", "HTTPS_PROXY"),
          envFirst("no_proxy", "NO_PROXY")};
}

// The scheme alone picks the setting: an https address never falls back to the http proxy. An
// address that does not parse gives no proxy.
std::string proxyForURL(const ProxySettings& proxies, const std::string& url) {
  auto parts = splitURL(url);
  if (!parts || isLoopbackName(parts->host)) return {};
  return parts->scheme == "https" ? proxies.https : proxies.http;
}

IntegrationHTTPClient::IntegrationHTTPClient()
    : shared_(std::make_unique<Shared>()),
      proxies_(proxySettingsFromEnvironment()),
      limit_(timings().outboundRequestLimit) {
  // Connections are not shared: libcurl's shared connection cache is not safe across threads. Name
  // lookups and TLS sessions are.
  shared_->share = curl_share_init();
  // Without a share handle the client still works: send() then passes a null share, and requests
  // simply share nothing.
  if (shared_->share) {
    curl_share_setopt(shared_->share, CURLSHOPT_LOCKFUNC, &Shared::lock);
    curl_share_setopt(shared_->share, CURLSHOPT_UNLOCKFUNC, &Shared::unlock);
    curl_share_setopt(shared_->share, CURLSHOPT_USERDATA, shared_.get());
    curl_share_setopt(shared_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    curl_share_setopt(shared_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  }
}

// The share is released before the members are destroyed, because libcurl still calls the lock
// functions during this clean-up. No send() may be running by then.
IntegrationHTTPClient::~IntegrationHTTPClient() {
  if (shared_->share) curl_share_cleanup(shared_->share);
}

// Blocks the calling thread until the transfer ends. The client's own members are only read, so
// calls may overlap. The early returns happen while there is no handle or header list, so they
// have nothing to release.
OutboundReply IntegrationHTTPClient::send(const OutboundRequest& request) const {
  OutboundReply reply;
  auto invalid = [&](const std::string& why) {
    reply.failure = FetchFailure::InvalidRequest;
    reply.error = redactURLsIn(why);
    return reply;
  };
  auto parts = splitURL(request.url);
  if (!parts) return invalid(parts.message());
  reply.host = parts->host;
  for (const auto& [name, value] : request.headers) {
    if (hasLineBreak(name) || hasLineBreak(value)) return invalid("invalid header field");
  }

  // A deadline can only shorten the limit: 15000 ms with a deadline 5 s away gives about 5000 ms,
  // while one 60 s away changes nothing.
  milliseconds limit = request.limits.total > milliseconds(0) ? request.limits.total : limit_;
  if (request.control.deadline != SteadyClock::time_point{}) {
    auto left = std::chrono::duration_cast<milliseconds>(request.control.deadline - SteadyClock::now());
    // The cast drops fractions, so 0.6 ms left counts as 0. That must end here, since libcurl
    // takes a time-out of 0 as no limit at all.
    if (left <= milliseconds(0)) {
      reply.failure = FetchFailure::Timeout;
      reply.error = "deadline passed before the request was sent";
      return reply;
    }
    limit = std::min(limit, left);
  }

  CURL* easy = curl_easy_init();
  if (!easy) return invalid("could not create a request");
  Transfer t;
  t.easy = easy;
  t.request = &request;
  std::array<char, CURL_ERROR_SIZE> errbuf{};

  curl_slist* headers = curl_slist_append(nullptr, "Accept:");  // no header the caller did not name
  for (const auto& [name, value] : request.headers) headers = curl_slist_append(headers, (name + ": " + value).c_str());

  curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
  // Keeps libcurl from using signals for time-outs, which would disturb the other threads of the
  // process.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_SHARE, shared_->share);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, kOutboundUserAgent);
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errbuf.data());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
  curl_easy_setopt(easy, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (const std::string& bundle = combinedCABundle(); !bundle.empty()) {
    // NOCOPY is possible because the static bundle outlives the handle. The blob takes the place
    // of libcurl's default authority file, which is why the bundle carries the system's
    // certificates too.
    curl_blob blob{const_cast<char*>(bundle.data()), bundle.size(), CURL_BLOB_NOCOPY};
    curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
  }
  // The proxy is chosen here, explicitly: libcurl alone would ignore HTTP_PROXY in capitals, and a
  // loopback address must never leave through a proxy.
  std::string proxy = proxyForURL(proxies_, request.url);
  // Set even when empty: that tells libcurl to use no proxy and to ignore the proxy variables it
  // would otherwise read itself.
  curl_easy_setopt(easy, CURLOPT_PROXY, proxy.c_str());
  curl_easy_setopt(easy, CURLOPT_NOPROXY, proxies_.noProxy.c_str());
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(limit.count()));
  milliseconds connectLimit = request.limits.connect > milliseconds(0) ? request.limits.connect : kConnectLimit;
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::min(limit, connectLimit).count()));
  if (request.maxBodySize > 0) {
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodySize));
  }
  if (request.limits.idle > milliseconds(0)) {
    // Less than one byte per second over the whole idle time ends the transfer as a time-out.
    long seconds = static_cast<long>((request.limits.idle.count() + 999) / 1000);
    // The seconds were rounded up because 0 would switch this check off: 300 ms becomes 1 s and
    // 1500 ms becomes 2 s.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, seconds);
  }
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &onBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
  // Progress reporting is off by default, and onProgress() would then not be called and cancelling
  // would do nothing.
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &onProgress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &t);
  if (request.method == "GET") {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  } else if (request.method == "POST") {
    // The explicit size lets the body contain zero bytes. libcurl keeps only the pointer to it, so
    // the request must stay unchanged until the transfer ends.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
  } else {
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }

  CURLcode rc = curl_easy_perform(easy);

  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  curl_off_t headAt = 0;
  curl_off_t total = 0;
  curl_easy_getinfo(easy, CURLINFO_STARTTRANSFER_TIME_T, &headAt);
  curl_easy_getinfo(easy, CURLINFO_TOTAL_TIME_T, &total);
  reply.status = static_cast<int>(status);
  // libcurl gives microseconds, so 84500 becomes 84 ms. When no response came, the length of the
  // whole attempt is reported instead of the first byte's arrival.
  reply.latencyMs = static_cast<int64_t>((status > 0 && headAt > 0 ? headAt : total) / 1000);
  reply.body = std::move(t.body);
  reply.truncated = t.truncated;
  if (!request.followRedirects && status >= 300 && status < 400) {
    char* target = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &target) == CURLE_OK && target) reply.redirectURL = target;
  }

  // The error buffer holds the more precise text but can stay empty, and then the general text of
  // the result code is used.
  std::string text = errbuf[0] ? std::string(errbuf.data()) : std::string(curl_easy_strerror(rc));
  text = redactURLsIn(trimSpace(text));
  // A body cut at the cap is a success with truncated set, although libcurl sees a write error.
  // The status is tested here too, because a refusal without a body never reaches onBody() and
  // leaves statusStop false.
  if (rc == CURLE_OK || (rc == CURLE_WRITE_ERROR && t.truncated)) {
    if (request.onlyOK && reply.status != 200) reply.failure = FetchFailure::Status;
  } else if (rc == CURLE_WRITE_ERROR && t.statusStop) {
    reply.failure = FetchFailure::Status;
  } else if (rc == CURLE_FILESIZE_EXCEEDED) {
    reply.failure = FetchFailure::TooLarge;
    reply.error = text;
  } else if (rc == CURLE_WRITE_ERROR && t.sinkStopped) {
    reply.failure = FetchFailure::Stopped;
    reply.error = "transfer stopped";
  } else if (rc == CURLE_ABORTED_BY_CALLBACK && t.cancelled) {
    reply.failure = FetchFailure::Cancelled;
    reply.error = "request cancelled";
  } else if (rc == CURLE_OPERATION_TIMEDOUT) {
    reply.failure = FetchFailure::Timeout;
    reply.error = text;
  } else if (rc == CURLE_COULDNT_RESOLVE_HOST) {
    reply.failure = FetchFailure::DNS;
    reply.error = text;
  } else if (rc == CURLE_URL_MALFORMAT || rc == CURLE_UNSUPPORTED_PROTOCOL) {
    reply.failure = FetchFailure::InvalidRequest;
    reply.error = text;
  } else {
    // The remaining results land here, including a proxy name that does not resolve: DNS is kept
    // for the host that was asked.
    reply.failure = FetchFailure::Transport;
    reply.error = text;
  }
  if (reply.failure == FetchFailure::Status) {
    reply.error = "HTTP " + std::to_string(reply.status);
    reply.body.clear();
  }

  curl_slist_free_all(headers);
  curl_easy_cleanup(easy);
  return reply;
}

std::string fetchErrorText(const OutboundReply& reply) {
  if (reply.failure == FetchFailure::Status) return "HTTP " + std::to_string(reply.status);
  return reply.error;
}

// A null format marks plain text, where a cut body is still useful; otherwise the format only
// names the kind of body in the error text.
Result<std::string> IntegrationHTTPClient::getBody(const std::string& url, size_t cap, const char* format,
                                                   const FetchControl& control) const {
  OutboundRequest req;
  req.url = url;
  req.maxBytes = cap;
  req.onlyOK = true;
  req.control = control;
  auto reply = send(req);
  if (!reply.ok()) return Error{fetchErrorText(reply)};
  // A structured body cut at the cap is never decoded: its first part may read as a different, valid
  // value.
  if (reply.truncated && format) {
    return Error{std::string("malformed ") + format + ": reply larger than " + std::to_string(cap >> 20) + " MiB"};
  }
  return std::move(reply.body);
}

Result<nlohmann::json> IntegrationHTTPClient::getJSON(const std::string& url, const FetchControl& control) const {
  auto body = getBody(url, kJSONBodyCap, "JSON", control);
  if (!body) return Error{body.message()};
  // The false argument turns parse exceptions off, so bad text comes back as a discarded value.
  auto value = nlohmann::json::parse(*body, nullptr, false);
  if (value.is_discarded()) return Error{"malformed JSON reply"};
  return value;
}

Result<std::string> IntegrationHTTPClient::getText(const std::string& url, long limit,
                                                   const FetchControl& control) const {
  // Testing for a positive limit first keeps the cast from turning a negative one into a huge cap.
  return getBody(url, limit > 0 ? static_cast<size_t>(limit) : kTextBodyCap, nullptr, control);
}

Result<XMLElement> IntegrationHTTPClient::getXML(const std::string& url, const FetchControl& control) const {
  auto body = getBody(url, kXMLBodyCap, "XML", control);
  if (!body) return Error{body.message()};
  return parseXMLRecord(*body);
}

std::shared_ptr<IntegrationHTTPClient> newIntegrationHTTPClient() { return std::make_shared<IntegrationHTTPClient>(); }

}  // namespace lumivar
