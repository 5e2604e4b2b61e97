// The request and response every route handler sees. They are the host's own types, so that routes,
// admission and their tests never name the HTTP library in front of them.
#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace lumivar {

/** ASCII case-insensitive ordering, for header names. */
struct HeaderNameLess {
  bool operator()(std::string_view a, std::string_view b) const;
  using is_transparent = void;
};

/** Header fields in arrival order per name; names compare without regard to case. */
using HttpHeaders = std::multimap<std::string, std::string, HeaderNameLess>;

struct HttpRequest {
  std::string method;                             // as sent: "GET", "POST", ...
  std::string target;                             // the request target as sent, path and query
  std::string path;                               // the target's path, percent-decoded
  std::multimap<std::string, std::string> query;  // decoded query parameters ('+' is a space)
  HttpHeaders headers;
  std::string body;
  /** The declared body was larger than the route reads, so it was not read; `body` is empty. */
  bool bodyTooLarge = false;
  std::string remoteAddr;  // the peer's address, without port
  std::string localAddr;   // the address of the listener that took the connection
  int localPort = 0;       // the port of that listener

  /** Set by the server when the client has gone away while the handler runs; handlers that wait
   *  (probes, lookups, downloads) poll it and give up early. Never null for requests the server
   *  built; tests may leave it null. */
  std::shared_ptr<const std::atomic<bool>> clientGone;

  bool hasHeader(std::string_view name) const;
  /** The first value of the header, or empty. */
  std::string header(std::string_view name) const;
  size_t headerCount(std::string_view name) const;
  void setHeader(const std::string& name, const std::string& value);

  bool hasParam(std::string_view name) const;
  /** The first value of the query parameter, or empty. */
  std::string param(std::string_view name) const;

  /** True when the client went away. */
  bool cancelled() const { return clientGone && clientGone->load(std::memory_order_relaxed); }
};

struct HttpResponse {
  int status = 200;
  HttpHeaders headers;
  std::string body;
  /** The reply leaves this long after the handler finished (wrong station tokens are answered slowly).
   *  The connection waits on a timer, not on a thread; a stopping server sends it at once. */
  std::chrono::milliseconds delay{0};
  /** A body that lives as long as the program (a stored file); used instead of `body` when set. */
  std::string_view storedBody;
  bool hasStoredBody = false;

  bool hasHeader(std::string_view name) const;
  std::string header(std::string_view name) const;
  /** Replaces every value of the header with one. */
  void setHeader(const std::string& name, const std::string& value);
  void setContent(std::string content, const std::string& contentType);
  /** A body served from memory that outlives the reply, with its content type. */
  void setStoredContent(std::string_view content, const std::string& contentType);
  void redirect(const std::string& location, int code = 302);
  /** The body as sent. */
  std::string_view content() const { return hasStoredBody ? storedBody : std::string_view(body); }
};

/** Decodes %XX escapes (and '+' as a space when `plusIsSpace`); malformed escapes stay as they are. */
std::string percentDecode(std::string_view text, bool plusIsSpace);

/** Splits a request target into its decoded path and query parameters. */
void splitTarget(std::string_view target, std::string& path, std::multimap<std::string, std::string>& query);

}  // namespace lumivar
