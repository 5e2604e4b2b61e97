#include "server/http_head.hpp"

#include <limits>

#include "common/text.hpp"
#include "server/admission.hpp"
#include "server/http_front_internal.hpp"
#include "server/response.hpp"
#include "server/static_files.hpp"

namespace lumivar {

namespace {

bool hasControlByte(std::string_view value) {
  for (char c : value) {
    auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7f) return true;
  }
  return false;
}

bool bodyTypeIsRead(const HttpRequest& req) {
  std::string type = req.header("Content-Type");
  type = trimSpace(type.substr(0, type.find(';')));
  return equalFold(type, "application/json") || equalFold(type, "application/x-www-form-urlencoded");
}

HeadDecision refuse(int status, const std::string& message) {
  HeadDecision d;
  d.reply.emplace();
  writeError(*d.reply, status, message);
  d.closeAfter = true;
  return d;
}

}  // namespace

namespace front {

void prepareParser(RequestParser& parser) {
  parser.header_limit(kMaxRequestHead);
  // The real limit is set once the head has been judged and before any body byte is read. (A limit
  // of boost::none compares as exceeded in this Beast version, so "no limit yet" is the largest value.)
  parser.body_limit(std::numeric_limits<std::uint64_t>::max());
}

RequestHead headFromParser(const RequestParser& parser) {
  const auto& m = parser.get();
  RequestHead h;
  h.req.method = std::string(m.method_string());
  h.req.target = std::string(m.target());
  splitTarget(h.req.target, h.req.path, h.req.query);
  for (const auto& field : m) h.req.headers.emplace(std::string(field.name_string()), std::string(field.value()));
  if (auto length = parser.content_length()) h.contentLength = *length;
  h.chunked = parser.chunked() || m.count(http::field::transfer_encoding) > 0;
  h.keepAlive = parser.keep_alive();
  h.version = m.version();
  h.expectContinue = beast::iequals(m[http::field::expect], "100-continue");
  return h;
}

HttpResponse refusalForParseError(const beast::error_code& ec) {
  HttpResponse res;
  if (ec == http::error::header_limit) {
    writeError(res, 431, "request head too large");
  } else if (ec == http::error::bad_content_length) {
    writeError(res, 400, "invalid Content-Length");
  } else {
    writeError(res, 400, "malformed request");
  }
  return res;
}

}  // namespace front

Result<RequestHead> parseRequestHead(std::string_view bytes) {
  front::RequestParser parser;
  front::prepareParser(parser);
  parser.eager(false);
  front::beast::error_code ec;
  parser.put(boost::asio::const_buffer(bytes.data(), bytes.size()), ec);
  if (ec == front::http::error::need_more) return Error{"incomplete request head"};
  if (ec) return Error{ec.message()};
  if (!parser.is_header_done()) return Error{"incomplete request head"};
  return front::headFromParser(parser);
}

HeadDecision admitRequestHead(appRuntime& rt, const RouteTable& routes, RequestHead& head) {
  HttpRequest& req = head.req;
  // An absolute or authority target is what proxies are sent; this server only serves its own paths.
  if (req.target.empty() || req.target.front() != '/') return refuse(400, "request target must be a path");
  // HTTP/1.1 requires 400 for more than one Host; taking the first would let a request name two hosts.
  size_t hosts = req.headerCount("Host");
  if (hosts > 1) return refuse(400, "duplicate Host header");
  if (hosts == 1 && hasControlByte(req.header("Host"))) return refuse(400, "invalid Host header");
  // Nothing the page sends is chunked, and a chunked body has no length to judge from the head.
  if (head.chunked) return refuse(411, "request body needs a Content-Length");

  const Route* route = routes.find(req.path);
  if (!route || route->admission != Admission::Open) {
    HttpResponse refusal;
    if (!authMiddleware(rt, req, refusal)) {
      HeadDecision d;
      d.reply = std::move(refusal);
      d.closeAfter = true;
      return d;
    }
  }
  uint64_t declared = head.contentLength.value_or(0);
  HeadDecision d;
  if (!route) {
    // A stored file never reads a body; one that was sent is left unread, so the connection closes
    // rather than take the body for the next request.
    d.reply.emplace();
    serveStatic(req, *d.reply);
    d.closeAfter = declared > 0;
    return d;
  }
  d.route = route;
  if (declared > route->bodyLimit) {
    req.bodyTooLarge = true;
    d.closeAfter = true;
    return d;
  }
  if (declared > 0 && !bodyTypeIsRead(req)) {
    // Request bodies are JSON, and the login form; anything else would be refused by the handler
    // whatever it held, so it is not read (the handler sees an empty body) and the connection closes.
    d.closeAfter = true;
    return d;
  }
  d.bodyLength = declared;
  return d;
}

void serveStatic(const HttpRequest& req, HttpResponse& res) {
  std::string_view name = req.path;
  if (name == "/") name = "/index.html";
  const StaticFile* file = name.size() > 1 ? findStaticFile(name.substr(1)) : nullptr;
  if (!file) {
    writeError(res, 404, "404 page not found");
    return;
  }
  res.status = 200;
  res.setHeader("Cache-Control", "no-store");
  res.setHeader("X-Content-Type-Options", "nosniff");
  res.setStoredContent(file->content, std::string(file->contentType));
}

}  // namespace lumivar
