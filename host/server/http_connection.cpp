// One client connection: read a head within its deadline, judge it, read the body it may have, run
// the handler (inline, or on the worker pool while the peer is watched), write the reply, and either
// wait for the next request or close. Every member runs on the connection's strand except the three
// thread-safe entry points, which post to it.
#include <spdlog/spdlog.h>

#include <exception>

#include "server/http_front_internal.hpp"
#include "server/response.hpp"

namespace lumivar::front {

namespace {

constexpr std::size_t kReadChunk = 16u << 10;
// Room for a whole head and some pipelined requests behind it.
constexpr std::size_t kBufferLimit = kMaxRequestHead + (64u << 10);
constexpr auto kBodySlack = std::chrono::seconds(2);
constexpr auto kWriteSlack = std::chrono::seconds(10);
// A reply is written in steps of at most this much, each with its own deadline.
constexpr std::size_t kWriteStep = 64u << 10;
// After a reply that closes the connection, what the client still sends (an unread body) is read and
// dropped for this long, so that closing does not reset the connection before the client has read
// the reply.
constexpr auto kLinger = std::chrono::seconds(2);

// The time a transfer of `bytes` may take at the slowest rate the front accepts.
Clock::duration transferTime(uint64_t bytes, Clock::duration slack) {
  return slack + std::chrono::milliseconds(bytes * 1000 / kMinBodyBytesPerSecond);
}

// Errors of the parser itself (as opposed to the stream ending or timing out).
bool isParseError(const beast::error_code& ec) {
  return ec.category() == make_error_code(http::error::bad_target).category() && ec != http::error::end_of_stream &&
         ec != http::error::partial_message;
}

void invokeRoute(const Route& route, const HttpRequest& req, HttpResponse& res) {
  try {
    route.handler(req, res);
  } catch (const std::exception& e) {
    spdlog::info("handler for {} failed: {}", route.path, e.what());
    res = HttpResponse{};
    writeError(res, 500, "internal server error");
  }
}

}  // namespace

Connection::Connection(HttpFront::Impl* front, tcp::socket socket, int listenerId)
    : front_(front),
      stream_(std::move(socket)),
      delayTimer_(stream_.get_executor()),
      buffer_(kBufferLimit),
      listenerId_(listenerId),
      accepted_(Clock::now()) {
  beast::error_code ec;
  auto remote = stream_.socket().remote_endpoint(ec);
  if (!ec) remoteAddr_ = remote.address().to_string();
  auto local = stream_.socket().local_endpoint(ec);
  if (!ec) {
    localAddr_ = local.address().to_string();
    localPort_ = local.port();
  }
  stream_.socket().set_option(tcp::no_delay(true), ec);
  stateSince_ = accepted_.time_since_epoch().count();
}

Connection::~Connection() { front_->unregisterConnection(registryEntry); }

void Connection::start() {
  net::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->waitForRequest(); });
}

void Connection::closeIfWaiting(bool alsoSendingHead) {
  net::post(stream_.get_executor(), [self = shared_from_this(), alsoSendingHead] {
    auto s = self->state_.load();
    if (s == ConnState::Waiting || (alsoSendingHead && s == ConnState::Head)) self->close();
  });
}

void Connection::closeNow() {
  net::post(stream_.get_executor(), [self = shared_from_this()] { self->close(); });
}

void Connection::stopRequested() {
  net::post(stream_.get_executor(), [self = shared_from_this()] {
    auto s = self->state_.load();
    if (s == ConnState::Waiting || s == ConnState::Head || s == ConnState::Lingering) {
      self->close();
    } else {
      self->closeAfterReply_ = true;
      if (self->delaying_) self->delayTimer_.cancel();  // a held-back reply leaves now
    }
  });
}

void Connection::setState(ConnState s) {
  if (state_ != s) stateSince_ = Clock::now().time_since_epoch().count();
  state_ = s;
}

void Connection::waitForRequest() {
  if (state_ == ConnState::Closed) return;
  if (front_->stopping) return close();
  parser_.emplace();
  prepareParser(*parser_);
  head_.reset();
  decision_ = {};
  pendingReply_.reset();
  closeAfterReply_ = false;
  clientGone_.reset();
  version_ = 11;
  headMethod_ = false;
  keepAlive_ = true;
  if (buffer_.size() > 0) {  // the next pipelined request is already here
    setState(ConnState::Head);
    return readHead(Clock::now() + kReadHeaderTimeout);
  }
  setState(ConnState::Waiting);
  // A new connection has the head time from its start; a kept-alive one may idle a while first.
  auto deadline = firstRequest_ ? accepted_ + kReadHeaderTimeout : Clock::now() + kKeepAliveIdle;
  stream_.expires_at(deadline);
  stream_.async_read_some(buffer_.prepare(kReadChunk),
                          beast::bind_front_handler(&Connection::onFirstBytes, shared_from_this()));
}

void Connection::onFirstBytes(beast::error_code ec, std::size_t n) {
  if (ec) return close();
  used_ = true;
  buffer_.commit(n);
  setState(ConnState::Head);
  readHead(firstRequest_ ? accepted_ + kReadHeaderTimeout : Clock::now() + kReadHeaderTimeout);
}

void Connection::readHead(Clock::time_point deadline) {
  stream_.expires_at(deadline);
  http::async_read_header(stream_, buffer_, *parser_,
                          [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onHead(ec); });
}

void Connection::onHead(beast::error_code ec) {
  if (ec) {
    if (!isParseError(ec)) return close();  // timed out, closed, or reset
    return sendReply(refusalForParseError(ec), true);
  }
  head_ = headFromParser(*parser_);
  version_ = head_->version;
  headMethod_ = head_->req.method == "HEAD";
  keepAlive_ = head_->keepAlive;
  HttpRequest& req = head_->req;
  req.remoteAddr = remoteAddr_;
  req.localAddr = localAddr_;
  req.localPort = localPort_;
  clientGone_ = std::make_shared<std::atomic<bool>>(false);
  req.clientGone = clientGone_;

  decision_ = admitRequestHead(front_->rt, front_->routes, *head_);
  if (decision_.reply) {
    HttpResponse reply = std::move(*decision_.reply);
    decision_.reply.reset();
    return sendReply(std::move(reply), decision_.closeAfter);
  }
  closeAfterReply_ = decision_.closeAfter;
  if (decision_.bodyLength == 0) return runHandler();
  if (head_->expectContinue) return sendContinueThenReadBody();
  readBody();
}

void Connection::sendContinueThenReadBody() {
  auto msg = std::make_shared<http::response<http::empty_body>>(http::status::continue_, version_);
  stream_.expires_after(kWriteSlack);
  http::async_write(stream_, *msg, [self = shared_from_this(), msg](beast::error_code ec, std::size_t) {
    if (ec) return self->close();
    self->readBody();
  });
}

void Connection::readBody() {
  setState(ConnState::Body);
  parser_->body_limit(decision_.bodyLength);
  stream_.expires_after(transferTime(decision_.bodyLength, kBodySlack));
  http::async_read(stream_, buffer_, *parser_,
                   [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onBody(ec); });
}

void Connection::onBody(beast::error_code ec) {
  if (ec) return close();  // too slow, or gone before the body was complete
  head_->req.body = std::move(parser_->release().body());
  runHandler();
}

void Connection::runHandler() {
  const Route* route = decision_.route;
  if (!route->waits) {
    HttpResponse res;
    invokeRoute(*route, head_->req, res);
    return sendReply(std::move(res), closeAfterReply_);
  }
  setState(ConnState::Handling);
  front_->runOnPool([self = shared_from_this(), route, req = std::move(head_->req)] {
    HttpResponse res;
    invokeRoute(*route, req, res);
    net::post(self->stream_.get_executor(),
              [self, res = std::move(res)]() mutable { self->finishHandler(std::move(res)); });
  });
  watchPeer();
}

// While a handler waits on the pool the connection keeps reading, so that a client that goes away is
// noticed (the handler sees `cancelled()`) and pipelined requests are buffered for later.
void Connection::watchPeer() {
  if (buffer_.size() + kReadChunk > buffer_.max_size()) return;
  watching_ = true;
  stream_.expires_never();
  stream_.async_read_some(buffer_.prepare(kReadChunk),
                          beast::bind_front_handler(&Connection::onWatch, shared_from_this()));
}

void Connection::onWatch(beast::error_code ec, std::size_t n) {
  watching_ = false;
  if (!ec) {
    buffer_.commit(n);
  } else if (ec != net::error::operation_aborted) {
    clientGone_->store(true);
    closeAfterReply_ = true;
    // Nobody waits for a reply held back on a timer: the connection goes now, not when it was due.
    if (delaying_) return close();
  }
  if (pendingReply_) {
    HttpResponse reply = std::move(*pendingReply_);
    pendingReply_.reset();
    return sendReply(std::move(reply), closeAfterReply_);
  }
  if (!ec && state_ == ConnState::Handling) watchPeer();
}

void Connection::finishHandler(HttpResponse res) {
  if (state_ == ConnState::Closed) return;
  if (watching_) {
    // The reply goes out once the watching read has ended.
    pendingReply_ = std::move(res);
    beast::error_code ec;
    stream_.socket().cancel(ec);
    return;
  }
  sendReply(std::move(res), closeAfterReply_);
}

void Connection::sendReply(HttpResponse res, bool closeAfter) {
  if (state_ == ConnState::Closed) return;
  if (res.delay.count() > 0 && !front_->stopping) {
    auto delay = res.delay;
    res.delay = {};
    closeAfterReply_ = closeAfterReply_ || closeAfter;
    setState(ConnState::Handling);
    delaying_ = true;
    delayTimer_.expires_after(delay);
    delayTimer_.async_wait([self = shared_from_this(), res = std::move(res)](beast::error_code) mutable {
      self->delaying_ = false;
      self->finishHandler(std::move(res));
    });
    // Reading on while the reply waits notices a client that leaves.
    if (!watching_) watchPeer();
    return;
  }
  closeAfter = closeAfter || !keepAlive_ || front_->stopping || (clientGone_ && clientGone_->load());
  unsigned status = res.status >= 100 && res.status <= 999 ? static_cast<unsigned>(res.status) : 500u;
  bool noBody = status / 100 == 1 || status == 204 || status == 304;
  std::string_view content = res.content();
  auto prepare = [&](auto& m) {
    m.version(version_);
    m.result(status);
    for (const auto& [name, value] : res.headers) m.insert(name, value);
    m.keep_alive(!closeAfter);
    if (!closeAfter) m.set(http::field::keep_alive, "timeout=5");
  };
  if (headMethod_ || noBody) {
    auto m = std::make_shared<http::response<http::empty_body>>();
    prepare(*m);
    if (!noBody) m->content_length(content.size());
    return writeMessage(m, closeAfter, 0);
  }
  if (res.hasStoredBody) {
    // Stored files are written straight from the program's memory.
    auto m = std::make_shared<http::response<http::span_body<const char>>>();
    prepare(*m);
    m->body() = boost::beast::span<const char>(content.data(), content.size());
    m->content_length(content.size());
    return writeMessage(m, closeAfter, content.size());
  }
  auto m = std::make_shared<http::response<http::string_body>>();
  prepare(*m);
  m->content_length(res.body.size());
  size_t size = res.body.size();
  m->body() = std::move(res.body);
  writeMessage(m, closeAfter, size);
}

template <class Message>
void Connection::writeMessage(std::shared_ptr<Message> msg, bool closeAfter, std::size_t) {
  setState(ConnState::Writing);
  using Serializer = http::serializer<false, typename Message::body_type, typename Message::fields_type>;
  auto sr = std::make_shared<Serializer>(*msg);
  sr->limit(kWriteStep);
  writeStarted_ = Clock::now();
  written_ = 0;
  writeSome(std::move(msg), std::move(sr), closeAfter);
}

// A client that stops reading (or reads a byte now and then) must not hold its connection for the
// time a whole large reply would take at the slowest rate: every step has to keep the average rate
// since the reply began at the minimum.
template <class Message, class Serializer>
void Connection::writeSome(std::shared_ptr<Message> msg, std::shared_ptr<Serializer> sr, bool closeAfter) {
  stream_.expires_at(writeStarted_ + transferTime(written_ + kWriteStep, kWriteSlack));
  http::async_write_some(stream_, *sr,
                         [self = shared_from_this(), msg, sr, closeAfter](beast::error_code ec, std::size_t n) mutable {
                           if (ec) return self->onWritten(ec, closeAfter);
                           self->written_ += n;
                           if (sr->is_done()) return self->onWritten(ec, closeAfter);
                           self->writeSome(std::move(msg), std::move(sr), closeAfter);
                         });
}

void Connection::onWritten(beast::error_code ec, bool closeAfter) {
  if (ec) return close();
  if (closeAfter || closeAfterReply_) return linger();
  firstRequest_ = false;
  waitForRequest();
}

void Connection::linger() {
  setState(ConnState::Lingering);
  beast::error_code ec;
  stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
  if (ec) return close();
  buffer_.consume(buffer_.size());
  scratch_.resize(kReadChunk);
  // For the whole drain (later reads keep this expiry); short once the server is stopping.
  stream_.expires_after(front_->stopping ? std::chrono::milliseconds(250) : kLinger);
  struct Drain {
    std::shared_ptr<Connection> self;
    void operator()(beast::error_code ec, std::size_t) {
      if (ec) return self->close();
      auto& s = *self;
      s.stream_.async_read_some(net::buffer(s.scratch_), std::move(*this));
    }
  };
  stream_.async_read_some(net::buffer(scratch_), Drain{shared_from_this()});
}

void Connection::close() {
  if (state_ == ConnState::Closed) return;
  setState(ConnState::Closed);
  if (delaying_) delayTimer_.cancel();
  beast::error_code ec;
  stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
  stream_.close();
}

}  // namespace lumivar::front
