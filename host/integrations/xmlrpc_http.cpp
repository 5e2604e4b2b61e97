/*
 * Posts one XML-RPC body with libcurl and returns the status and the reply, cut at the caller's
 * size limit. postXMLRPC blocks until the transfer ends; meanwhile curl calls onBody and
 * onProgress, which record in one shared transfer record why they stopped it. Those flags are read
 * after the call to tell cancellation, a full buffer and a real failure apart. An HTTP error
 * status is not a failure here: it is returned for the caller to judge.
 */
#include "integrations/xmlrpc_http.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "common/text.hpp"

namespace lumivar {

namespace {

constexpr const char* kUserAgent = "ORVEX Lumivar/Beta v1.3.74";
constexpr std::chrono::milliseconds kRequestLimit{15000};

struct transfer {
  std::string body;
  size_t maxBytes = 0;
  bool truncated = false;
  const xmlRPCControl* control = nullptr;
  bool cancelled = false;
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<transfer*>(user);
  size_t n = size * count;
  // With a cap of 10 and 8 bytes stored, a chunk of 5 leaves room for 2: those are kept and the
  // reply is marked truncated. A body that fills the cap exactly is not.
  size_t room = t->maxBytes - std::min(t->maxBytes, t->body.size());
  if (n > room) {
    t->body.append(data, room);
    t->truncated = true;
    return 0;  // ends the transfer: nothing past the cap is read
  }
  t->body.append(data, n);
  return n;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<transfer*>(user);
  // The callback may be unset, so it is tested before the call. A nonzero return makes curl abort
  // the transfer.
  if (t->control->cancelled && t->control->cancelled()) {
    t->cancelled = true;
    return 1;
  }
  return 0;
}

bool isLoopbackHost(std::string host) {
  host = toLower(host);
  // curl gives an IPv6 host with its brackets, so "[::1]" becomes "::1" before the comparison.
  if (host.size() >= 2 && host.front() == '[') host = host.substr(1, host.size() - 2);
  return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

std::string urlHost(const std::string& url) {
  std::string host;
  CURLU* u = curl_url();
  if (!u) return host;
  char* h = nullptr;
  if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
      curl_url_get(u, CURLUPART_HOST, &h, 0) == CURLUE_OK) {
    host = h;
    curl_free(h);
  }
  curl_url_cleanup(u);
  return host;
}

}  // namespace

Result<xmlRPCHTTPReply> postXMLRPC(const std::string& url, const std::string& body, size_t maxBytes,
                                   const xmlRPCControl& control) {
  static std::once_flag once;
  // Global initialisation must happen once before any handle is made, even when several threads
  // post at the same time.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  auto limit = kRequestLimit;
  // A default time point means that no deadline was set.
  if (control.deadline != std::chrono::steady_clock::time_point{}) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(control.deadline - std::chrono::steady_clock::now());
    // The lower bound matters because curl takes a timeout of 0 as no limit: a deadline already
    // past gives 1 ms, and one 40 s away gives 15000 ms.
    limit = std::clamp(left, std::chrono::milliseconds(1), kRequestLimit);
  }
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return Error{"could not start an HTTP request"};
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(
      curl_slist_append(nullptr, "Content-Type: text/xml"), curl_slist_free_all);
  transfer t;
  t.maxBytes = maxBytes;
  t.control = &control;
  char errorText[CURL_ERROR_SIZE] = {0};
  CURL* h = curl.get();
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_USERAGENT, kUserAgent);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  // curl does not copy the body, so it must stay alive until the transfer ends; the explicit size
  // lets it contain zero bytes.
  curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(limit.count()));
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
  // curl calls the progress function only when this is 0, so cancellation depends on it.
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, onProgress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
  // FLDigi is on this computer nearly always; a proxy from the environment must not carry its calls.
  if (isLoopbackHost(urlHost(url))) curl_easy_setopt(h, CURLOPT_PROXY, "");

  CURLcode rc = curl_easy_perform(h);
  if (t.cancelled) return Error{"cancelled"};
  // onBody's return of 0 surfaces as a write error; together with `truncated` it means the cap was
  // reached, and the partial reply is returned.
  if (rc != CURLE_OK && !(rc == CURLE_WRITE_ERROR && t.truncated)) {
    std::string detail = errorText[0] != '\0' ? errorText : curl_easy_strerror(rc);
    if (rc == CURLE_OPERATION_TIMEDOUT) detail = "timed out after " + std::to_string(limit.count()) + " ms";
    return Error{"POST " + url + ": " + detail};
  }
  xmlRPCHTTPReply reply;
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  reply.status = static_cast<int>(status);
  reply.body = std::move(t.body);
  reply.truncated = t.truncated;
  return reply;
}

}  // namespace lumivar
