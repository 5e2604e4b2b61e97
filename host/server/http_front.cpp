#include "server/http_front.hpp"

#include <spdlog/spdlog.h>

#include <utility>

#include "common/text.hpp"
#include "platform/sockets.hpp"
#include "server/admission.hpp"
#include "server/app_runtime.hpp"
#include "server/response.hpp"
#include "server/static_files.hpp"

namespace lumivar {

namespace {

HttpRequest fromLibrary(const httplib::Request& in) {
  HttpRequest out;
  out.method = in.method;
  out.target = in.target;
  out.path = in.path;
  for (const auto& [k, v] : in.params) out.query.emplace(k, v);
  for (const auto& [k, v] : in.headers) out.headers.emplace(k, v);
  out.body = in.body;
  out.remoteAddr = in.remote_addr;
  out.localAddr = in.local_addr;
  out.localPort = in.local_port;
  out.clientGone = std::make_shared<std::atomic<bool>>(false);
  return out;
}

void toLibrary(const HttpResponse& in, httplib::Response& out) {
  out.status = in.status;
  std::string type = in.header("Content-Type");
  for (const auto& [k, v] : in.headers) {
    if (!equalFold(k, "Content-Type")) out.set_header(k, v);
  }
  if (in.hasStoredBody) {
    std::string_view content = in.storedBody;
    out.set_content_provider(content.size(), type, [content](size_t offset, size_t length, httplib::DataSink& sink) {
      if (offset >= content.size()) return true;
      size_t n = std::min(length, content.size() - offset);
      sink.write(content.data() + offset, n);
      return true;
    });
  } else if (!in.body.empty() || !type.empty()) {
    out.set_content(in.body, type);
  }
}

}  // namespace

HttpFront::HttpFront(appRuntime& rt, const RouteTable& routes) : rt_(rt), routes_(routes) { configure(); }

HttpFront::~HttpFront() {
  if (thread_.joinable()) {
    if (abandoned_) {
      thread_.detach();
    } else {
      svr_.stop();
      thread_.join();
    }
  }
}

void HttpFront::configure() {
  svr_.set_socket_options([](socket_t sock) { platform::setListenerSocketOptions(sock); });
  svr_.set_tcp_nodelay(true);
  // The time-out bounds every read of a request, the header above all: a client that opens a
  // connection and sends nothing cannot hold a worker for longer.
  svr_.set_read_timeout(kReadHeaderTimeout);
  svr_.set_keep_alive_timeout(2);
  svr_.set_payload_max_length(kMaxRequestBody);
  svr_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    return handleBeforeRouting(req, res) ? httplib::Server::HandlerResponse::Handled
                                         : httplib::Server::HandlerResponse::Unhandled;
  });
  // Every path of the table answers every method; each handler checks the methods it accepts.
  for (const auto& route : routes_.routes()) {
    const Route* r = &route;
    auto handler = [this, r](const httplib::Request& req, httplib::Response& res) { runRoute(*r, req, res); };
    // The table's paths hold only letters, digits, '/', '-' and '_', so each is its own exact pattern.
    svr_.Get(r->path, handler);
    svr_.Post(r->path, handler);
    svr_.Put(r->path, handler);
    svr_.Patch(r->path, handler);
    svr_.Delete(r->path, handler);
    svr_.Options(r->path, handler);
  }
}

bool HttpFront::handleBeforeRouting(const httplib::Request& req, httplib::Response& res) {
  // Nothing is compressed: everything travels over loopback, where compressing a 24 MB place database
  // for every page load would only cost time.
  auto& mutableReq = const_cast<httplib::Request&>(req);
  mutableReq.headers.erase("Accept-Encoding");
  // A POST without Content-Length or chunked framing has an empty body (RFC 9112 section 6.3);
  // httplib would refuse it, while clients such as curl -X POST send exactly that.
  bool bodyMethod = req.method == "POST" || req.method == "PUT" || req.method == "PATCH";
  if (bodyMethod && !req.has_header("Content-Length") && !req.has_header("Transfer-Encoding")) {
    mutableReq.set_header("Content-Length", "0");
  }
  // The server library enforces its body limit only on bodies with a declared length; a chunked body
  // could grow without bound. Nothing the page sends is chunked, so such bodies are refused.
  if (req.has_header("Transfer-Encoding")) {
    HttpResponse reply;
    writeError(reply, 411, "request body needs a Content-Length");
    reply.setHeader("Connection", "close");
    toLibrary(reply, res);
    return true;
  }
  if (routes_.find(req.path)) return false;  // httplib reads the body, then runRoute answers
  // A request for a static file is answered before its body (if any) is read; closing the connection
  // afterwards keeps an unread body from being taken for the next request.
  if (req.has_header("Content-Length") || req.has_header("Transfer-Encoding")) res.set_header("Connection", "close");
  HttpRequest ours = fromLibrary(req);
  HttpResponse reply;
  if (authMiddleware(rt_, ours, reply)) serveStatic(ours, reply);
  toLibrary(reply, res);
  return true;
}

void HttpFront::serveStatic(const HttpRequest& req, HttpResponse& res) {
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

void HttpFront::runRoute(const Route& route, const httplib::Request& req, httplib::Response& res) {
  HttpRequest ours = fromLibrary(req);
  HttpResponse reply;
  if (route.admission == Admission::Open || authMiddleware(rt_, ours, reply)) route.handler(ours, reply);
  toLibrary(reply, res);
}

Result<int> HttpFront::bindLoopback(int port) {
  if (port == 0) {
    int bound = svr_.bind_to_any_port("127.0.0.1");
    if (bound <= 0) return Error{"listen tcp 127.0.0.1:0: no free port"};
    return bound;
  }
  if (!svr_.bind_to_port("127.0.0.1", port)) {
    return Error{"listen tcp 127.0.0.1:" + std::to_string(port) + ": address already in use"};
  }
  return port;
}

void HttpFront::serve(std::function<void(const std::string&)> onFailure) {
  thread_ = std::thread([this, onFailure = std::move(onFailure)] {
    bool ok = svr_.listen_after_bind();
    bool expected;
    {
      std::lock_guard lock(doneMu_);
      done_ = true;
      expected = stopping_;
    }
    doneCv_.notify_all();
    if (!expected && onFailure) onFailure(ok ? "server stopped unexpectedly" : "accept failed");
  });
}

bool HttpFront::shutdown(std::chrono::milliseconds grace) {
  {
    std::lock_guard lock(doneMu_);
    stopping_ = true;
  }
  svr_.stop();
  if (!thread_.joinable()) return true;
  std::unique_lock lock(doneMu_);
  bool finished = doneCv_.wait_for(lock, grace, [&] { return done_; });
  lock.unlock();
  if (finished) {
    thread_.join();
    return true;
  }
  abandoned_ = true;
  return false;
}

}  // namespace lumivar
