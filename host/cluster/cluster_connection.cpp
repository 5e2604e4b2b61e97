/*
 * Gives blocking callers a stream of lines over asynchronous sockets: dialling, writing and
 * reading each post work to one strand, then wait on a promise that a completion handler fulfils.
 * Dialling comes first, because it creates the stream the other two use. Closing has two steps:
 * the closed state and its reason are recorded under a mutex, then the socket is torn down so that
 * pending handlers finish with an error and release their waiters. Handlers consult that state to
 * tell a local close from a network failure.
 */
#include "cluster/cluster_connection.hpp"

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

#include "services/service_urls.hpp"

namespace lumivar {

namespace asio = boost::asio;
namespace ssl = boost::asio::ssl;
using tcp = asio::ip::tcp;
using boost::system::error_code;

// A colon in the host can only mean an IPv6 address here, so "::1" with port 7300 gives
// "[::1]:7300". dial uses the result in its messages only; the resolver gets the bare host.
std::string clusterDialAddress(const std::string& host, int port) {
  if (host.find(':') != std::string::npos) return "[" + host + "]:" + std::to_string(port);
  return host + ":" + std::to_string(port);
}

namespace {

bool isAddressLiteral(const std::string& host) {
  error_code ec;
  (void)asio::ip::make_address(host, ec);
  return !ec;
}

// Trust, protocol floor and peer checks of a cluster TLS connection. There is deliberately no way to
// accept a node's self-signed certificate: a node that wants TLS needs a certificate the system trusts.
Status prepareTLSContext(ssl::context& ctx) {
  ctx.set_options(ssl::context::default_workarounds | ssl::context::no_compression);
  if (SSL_CTX_set_min_proto_version(ctx.native_handle(), TLS1_2_VERSION) != 1) {
    return Error{"TLS 1.2 is not available"};
  }
  ctx.set_verify_mode(ssl::verify_peer);
  error_code ec;
  ctx.set_default_verify_paths(ec);
  // The extra file adds to the system's default roots and does not replace them. If it cannot be
  // read, the dial fails before any network traffic.
  if (const std::string& extra = extraCAFile(); !extra.empty()) {
    ctx.load_verify_file(extra, ec);
    if (ec) return Error{"cannot read the CA file " + extra + ": " + ec.message()};
  }
  return {};
}

Status preparePeerCheck(SSL* ssl, const std::string& host) {
  if (isAddressLiteral(host)) {
    // An address is checked against the certificate's IP entries; server names are never sent for one.
    if (X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host.c_str()) != 1) return Error{"invalid address " + host};
    return {};
  }
  // The first call tells the server which name is wanted; the second makes verification compare
  // the certificate with that name. Without the second, a trusted certificate issued for another
  // host would pass.
  if (SSL_set_tlsext_host_name(ssl, host.c_str()) != 1 || SSL_set1_host(ssl, host.c_str()) != 1) {
    return Error{"invalid host name " + host};
  }
  return {};
}

}  // namespace

struct ClusterConnection::Impl {
  asio::io_context ioc;
  asio::strand<asio::io_context::executor_type> strand = asio::make_strand(ioc);
  // Keeps ioc.run() from returning while no operation is pending, as between two calls from
  // outside.
  asio::executor_work_guard<asio::io_context::executor_type> work = asio::make_work_guard(ioc);
  ssl::context sslContext{ssl::context::tls_client};
  // Everything below is touched only on the strand (dial sets it up before anything else can run).
  std::optional<ssl::stream<tcp::socket>> stream;
  std::optional<tcp::resolver> resolver;
  asio::steady_timer dialTimer{strand};
  asio::steady_timer writeTimer{strand};
  // A line of exactly 65536 bytes plus its line feed fills the buffer and still counts as whole.
  asio::streambuf input{kClusterLineLimit + 1};  // one line and its line feed
  bool tls = false;
  bool dialTimedOut = false;
  bool atEnd = false;  // reader only: the node closed the stream after a last unterminated line
  // Reader only: a line longer than the buffer was passed on cut; the rest of it, up to its line feed,
  // is dropped (skipTail), and the read that dropped it is not a line of its own (droppedTail).
  bool skipTail = false;
  bool droppedTail = false;
  std::thread ioThread;

  mutable std::mutex mu;  // guards closed and closeReason
  std::condition_variable closedCv;
  bool closed = false;
  std::string closeReason;

  Impl() {
    // Started in the constructor body, when all members exist, including the mutex declared after
    // the thread.
    ioThread = std::thread([this] { ioc.run(); });
  }

  tcp::socket& socket() { return stream->next_layer(); }

  // The TLS stream and the bare socket are different types, so f must be generic; it is compiled
  // for both and tls picks one at run time.
  template <class F>
  void withStream(F&& f) {
    if (tls) {
      f(*stream);
    } else {
      f(socket());
    }
  }

  // Marks the connection closed; false when it was already.
  bool markClosed(const std::string& reason) {
    {
      // The flag and reason change together and only once, so the first reason stays: a close()
      // after a write timeout does not erase the timeout's message.
      std::lock_guard lock(mu);
      if (closed) return false;
      closed = true;
      closeReason = reason;
    }
    closedCv.notify_all();
    return true;
  }

  bool isClosed() const {
    std::lock_guard lock(mu);
    return closed;
  }

  std::string reason() const {
    std::lock_guard lock(mu);
    return closeReason;
  }

  // On the strand: ends every pending operation.
  void closeOnStrand() {
    // Errors are ignored because the socket may not be connected yet, or may be closed already
    // when a dial timeout is followed by close().
    error_code ec;
    dialTimer.cancel();
    writeTimer.cancel();
    if (resolver) resolver->cancel();
    if (stream) {
      socket().shutdown(tcp::socket::shutdown_both, ec);
      socket().close(ec);
    }
  }

  std::string handshakeError(const error_code& ec) {
    // The verify result names the certificate problem, which the handshake's own error code does
    // not. It is X509_V_OK when the failure lies elsewhere, and then the error code is used.
    long verify = SSL_get_verify_result(stream->native_handle());
    if (verify != X509_V_OK) {
      return std::string("certificate verify failed: ") + X509_verify_cert_error_string(verify);
    }
    return ec.message();
  }
};

ClusterConnection::ClusterConnection() : impl_(std::make_unique<Impl>()) {}

ClusterConnection::~ClusterConnection() {
  // The order matters: the close is posted while run() is still held open, then the guard is
  // dropped so run() can drain and return. The join comes before Impl is freed, since handlers
  // hold plain pointers to it.
  close();
  impl_->work.reset();
  if (impl_->ioThread.joinable()) impl_->ioThread.join();
}

bool ClusterConnection::isClosed() const { return impl_->isClosed(); }

void ClusterConnection::close(const std::string& reason) {
  if (!impl_->markClosed(reason)) return;
  asio::post(impl_->strand, [impl = impl_.get()] { impl->closeOnStrand(); });
}

bool ClusterConnection::pause(std::chrono::milliseconds d) {
  std::unique_lock lock(impl_->mu);
  // The predicate form returns whether closed is set, so a spurious wakeup does not end the wait
  // and an already closed connection returns false at once.
  return !impl_->closedCv.wait_for(lock, d, [this] { return impl_->closed; });
}

Status ClusterConnection::dial(const clusterDialTarget& target, std::chrono::milliseconds timeout,
                               const std::function<bool()>& cancelled) {
  Impl& m = *impl_;
  const std::string address = clusterDialAddress(target.host, target.port);
  m.tls = target.tls;
  if (m.tls) {
    if (auto st = prepareTLSContext(m.sslContext); !st) return st;
  }
  // Built after the context is prepared, because the SSL object takes its settings from the
  // context on creation. Plain connections use the same object, but only its inner socket. Passing
  // the strand makes the handlers run on it.
  m.stream.emplace(m.strand, m.sslContext);
  if (m.tls) {
    if (auto st = preparePeerCheck(m.stream->native_handle(), target.host); !st) return st;
  }

  // Shared because finish is copied from handler to handler and a promise can only be moved.
  auto done = std::make_shared<std::promise<Status>>();
  auto result = done->get_future();
  asio::post(m.strand, [&m, done, target, address, timeout] {
    auto finish = [&m, done, address](Status st) {
      m.dialTimer.cancel();
      // A timeout or cancellation shows up as an aborted step, so the real cause replaces that
      // error here. If both happened, "cancelled" wins, as it is tested last.
      if (!st && m.dialTimedOut) st = Error{"connect to " + address + ": timed out"};
      if (!st && m.isClosed()) st = Error{"connect to " + address + ": cancelled"};
      done->set_value(std::move(st));
    };
    if (m.isClosed()) return finish(Error{"closed"});
    // One timer covers lookup, connect and handshake together: with a 10 s timeout, a 4 s lookup
    // leaves 6 s for the rest.
    m.dialTimer.expires_after(timeout);
    m.dialTimer.async_wait([&m](const error_code& ec) {
      if (ec) return;
      m.dialTimedOut = true;
      m.closeOnStrand();
    });
    m.resolver.emplace(m.strand);
    m.resolver->async_resolve(
        target.host, std::to_string(target.port),
        [&m, finish, target, address](const error_code& ec, const tcp::resolver::results_type& endpoints) {
          if (ec) return finish(Error{"lookup " + target.host + ": " + ec.message()});
          asio::async_connect(m.socket(), endpoints, [&m, finish, address](const error_code& ec, const tcp::endpoint&) {
            if (ec) return finish(Error{"connect to " + address + ": " + ec.message()});
            if (!m.tls) return finish({});
            m.stream->async_handshake(ssl::stream_base::client, [&m, finish, address](const error_code& ec) {
              if (ec) return finish(Error{"TLS handshake with " + address + ": " + m.handshakeError(ec)});
              finish({});
            });
          });
        });
  });
  // cancelled runs on the calling thread, about every 50 ms. close() does not end the loop itself;
  // the aborted step does, by way of finish.
  while (result.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
    if (cancelled && cancelled()) close();
  }
  Status st = result.get();
  // The dial timer tears down the socket without marking the connection closed; this call does
  // that for every failed attempt.
  if (!st) close();
  return st;
}

Status ClusterConnection::writeLine(std::string_view line, std::chrono::steady_clock::time_point deadline) {
  Impl& m = *impl_;
  if (m.isClosed() || !m.stream) return Error{"cluster connection is closed"};
  if (deadline <= std::chrono::steady_clock::now()) return Error{"write to cluster timed out"};
  // The write handler holds this copy, since asio needs the bytes to stay in place until the write
  // completes.
  auto data = std::make_shared<std::string>(line);
  data->append("\r\n");
  auto done = std::make_shared<std::promise<Status>>();
  auto result = done->get_future();
  asio::post(m.strand, [&m, data, done, deadline] {
    auto timedOut = std::make_shared<bool>(false);
    m.writeTimer.expires_at(deadline);
    m.writeTimer.async_wait([&m, timedOut](const error_code& ec) {
      if (ec) return;
      *timedOut = true;
      // Marked before the teardown so that a read pending on the same socket finds the reason and
      // reports Failed with it.
      m.markClosed("write to cluster timed out");
      m.closeOnStrand();
    });
    m.withStream([&](auto& s) {
      asio::async_write(s, asio::buffer(*data), [&m, data, done, timedOut](const error_code& ec, size_t) {
        m.writeTimer.cancel();
        if (!ec) return done->set_value({});
        // Tested before isClosed(), because a timeout marks the connection closed as well.
        if (*timedOut) return done->set_value(Error{"write to cluster timed out"});
        if (m.isClosed()) return done->set_value(Error{"cluster connection is closed"});
        done->set_value(Error{"write to cluster: " + ec.message()});
      });
    });
  });
  return result.get();
}

clusterReadResult ClusterConnection::readLine() {
  for (;;) {
    clusterReadResult r = readOnce();
    // Set on the strand before the promise was fulfilled, so this thread sees it once readOnce has
    // returned. The loop reads on until it has a line of its own or an end.
    if (!impl_->droppedTail) return r;
    impl_->droppedTail = false;  // the tail of a cut line: not a line of its own
    if (r.kind != clusterReadResult::Line) return r;
  }
}

clusterReadResult ClusterConnection::readOnce() {
  Impl& m = *impl_;
  auto closedResult = [&m]() {
    std::string why = m.reason();
    return why.empty() ? clusterReadResult{clusterReadResult::Closed, ""}
                       : clusterReadResult{clusterReadResult::Failed, why};
  };
  if (!m.stream) return closedResult();
  if (m.atEnd) return {clusterReadResult::End, ""};
  auto done = std::make_shared<std::promise<clusterReadResult>>();
  auto result = done->get_future();
  asio::post(m.strand, [&m, done, closedResult] {
    auto take = [&m](size_t n) {
      std::string line(asio::buffers_begin(m.input.data()), asio::buffers_begin(m.input.data()) + n);
      m.input.consume(n);
      // While skipTail is set, whatever is taken belongs to the cut line, so it is flagged for
      // readLine to discard.
      if (m.skipTail) {
        m.skipTail = false;
        m.droppedTail = true;
      }
      // At most one carriage return goes, after the line feed: "DX\r\n" becomes "DX".
      if (!line.empty() && line.back() == '\n') line.pop_back();
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    };
    m.withStream([&](auto& s) {
      asio::async_read_until(s, m.input, '\n', [&m, done, closedResult, take](const error_code& ec, size_t n) {
        // n counts the line feed. Bytes after it stay in input, and the next read searches them
        // before it touches the socket.
        if (!ec) return done->set_value({clusterReadResult::Line, take(n)});
        if (m.isClosed()) return done->set_value(closedResult());
        if (ec == asio::error::not_found) {
          // A node line longer than any real one: the first part goes on as a line, the rest is
          // dropped, and the session goes on.
          bool continuing = m.skipTail;
          // continuing is saved first because take clears skipTail. A line filling the buffer
          // twice gives one head, then a second full buffer that is flagged as dropped, with
          // skipTail set again until the line feed arrives.
          std::string head = take(m.input.size());
          m.skipTail = true;
          if (continuing) m.droppedTail = true;
          return done->set_value({clusterReadResult::Line, std::move(head)});
        }
        // A TLS peer that drops the connection without a closing alert gives stream_truncated,
        // which is handled as an ordinary end.
        if (ec == asio::error::eof || ec == ssl::error::stream_truncated) {
          // A last line without a line feed still counts as a line.
          if (m.input.size() > 0) {
            // The leftover text is returned now, and the next call reports End without reading the
            // socket again.
            m.atEnd = true;
            return done->set_value({clusterReadResult::Line, take(m.input.size())});
          }
          return done->set_value({clusterReadResult::End, ""});
        }
        done->set_value({clusterReadResult::Failed, "read from cluster: " + ec.message()});
      });
    });
  });
  return result.get();
}

}  // namespace lumivar
