// A request head as the front sees it before any body byte, and the decision taken on it: refused,
// answered without reading a body, or let through with a body of known length. Everything here is
// judged from the head alone, so a request that will be refused never costs more than its head.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.hpp"
#include "server/http_message.hpp"
#include "server/route_table.hpp"

namespace lumivar {

class appRuntime;

/** The largest request head (request line and every header field) the front reads. */
inline constexpr uint32_t kMaxRequestHead = 32u << 10;

struct RequestHead {
  HttpRequest req;  // everything but the body
  std::optional<uint64_t> contentLength;
  bool chunked = false;  // a Transfer-Encoding was sent
  bool keepAlive = true;
  bool expectContinue = false;
  unsigned version = 11;  // 10 or 11
};

/** Parses one request head, through its blank line, from the start of `bytes`. The same parser the
 *  server reads with; the error names what was wrong. */
Result<RequestHead> parseRequestHead(std::string_view bytes);

struct HeadDecision {
  /** Set when the request is refused or answered from the head: the reply to send. */
  std::optional<HttpResponse> reply;
  /** The route that runs, or nullptr for a stored file (answered through `serveStatic`). */
  const Route* route = nullptr;
  /** Bytes of body to read before the handler runs (0: none). */
  uint64_t bodyLength = 0;
  /** The connection closes after the reply (refusals, and bodies that were left unread). */
  bool closeAfter = false;
};

/** Judges a parsed head: head syntax (one Host without control bytes, an origin-form target),
 *  framing (no chunked bodies), then the route's admission (authMiddleware), its body limit and the
 *  body's content type. A route whose declared body is above its limit runs with `bodyTooLarge` set
 *  and an empty body; one whose body is neither JSON nor a form runs with an empty body. */
HeadDecision admitRequestHead(appRuntime& rt, const RouteTable& routes, RequestHead& head);

/** A stored file of the browser application, or the file server's 404 reply. Range requests get the
 *  whole file (status 200). */
void serveStatic(const HttpRequest& req, HttpResponse& res);

}  // namespace lumivar
