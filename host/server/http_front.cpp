#include "server/http_front.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <future>
#include <thread>
#include <utility>

#include "common/text.hpp"
#include "platform/sockets.hpp"
#include "server/http_front_internal.hpp"

namespace lumivar {

using front::Connection;
using front::ConnState;
namespace net = front::net;
using front::tcp;

namespace {

// Accept errors that say "not now" (out of descriptors or buffers, a client gone before accept):
// accepting goes on after a short pause instead of ending the server.
bool acceptFailureIsFatal(const boost::system::error_code& ec) {
  return ec == net::error::bad_descriptor || ec == net::error::invalid_argument || ec == net::error::not_socket;
}

int ioThreadCount(int asked) {
  if (asked > 0) return asked;
  int cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(cores / 2, 2, 4);
}

std::string hostPort(const std::string& address, int port) {
  bool v6 = address.find(':') != std::string::npos;
  return (v6 ? "[" + address + "]" : address) + ":" + std::to_string(port);
}

class ListenerHandle final : public Closable {
 public:
  ListenerHandle(std::weak_ptr<HttpFront::Impl> front, int id) : front_(std::move(front)), id_(id) {}
  void close() override {
    if (auto f = front_.lock()) f->closeListener(id_);
  }

 private:
  std::weak_ptr<HttpFront::Impl> front_;
  int id_;
};

}  // namespace

HttpFront::Impl::Impl(appRuntime& runtime, const RouteTable& table, FrontOptions opts)
    : rt(runtime),
      routes(table),
      options([&] {
        FrontOptions o = opts;
        o.ioThreads = ioThreadCount(o.ioThreads);
        return o;
      }()),
      pool_(static_cast<std::size_t>(std::max(1, opts.workerThreads))) {
  for (int i = 0; i < options.ioThreads; ++i) iocs.push_back(std::make_unique<net::io_context>(1));
}

HttpFront::Impl::~Impl() {
  stopping = true;
  stopContexts();
  listeners_.clear();
  // The contexts go before the listener map and the pool: destroying one destroys the connections
  // its pending operations hold.
  iocs.clear();
}

void HttpFront::Impl::stopContexts() {
  work_.clear();
  for (auto& c : iocs) c->stop();
  for (auto& t : ioThreads_) {
    if (t.joinable()) t.join();
  }
  ioThreads_.clear();
}

void HttpFront::Impl::runOnPool(std::function<void()> fn) {
  ++poolBusy_;
  net::post(pool_, [this, fn = std::move(fn)] {
    fn();
    if (--poolBusy_ == 0) {
      std::lock_guard lock(connMu_);
      connCv_.notify_all();
    }
  });
}

HttpFront::Impl::ConnList::iterator HttpFront::Impl::registerConnection(const std::shared_ptr<Connection>& conn) {
  std::lock_guard lock(connMu_);
  conns_.push_back(conn);
  ++connCount_;
  return std::prev(conns_.end());
}

void HttpFront::Impl::unregisterConnection(ConnList::iterator it) {
  std::lock_guard lock(connMu_);
  conns_.erase(it);
  --connCount_;
  connCv_.notify_all();
}

std::vector<std::shared_ptr<Connection>> HttpFront::Impl::liveConnections() {
  std::vector<std::shared_ptr<Connection>> out;
  std::lock_guard lock(connMu_);
  out.reserve(conns_.size());
  for (auto& w : conns_) {
    if (auto c = w.lock()) out.push_back(std::move(c));
  }
  return out;
}

namespace {

// A client sends its request right after connecting; until the front has read it the connection
// looks idle. For this long a connection that has sent nothing yet is not taken for an idle one, so
// that a burst of other newcomers cannot push out the operator's request before it is read.
constexpr auto kNewcomerGrace = std::chrono::seconds(1);

// The order in which connections give way to a newcomer: idle ones first (kept alive between
// requests, or silent since they connected), then replies held back on a timer, then transfers in
// progress (a slow head or body, a reply the client does not read), then connections that have just
// arrived, and last the ones whose handler runs.
int evictionRank(const Connection& c, front::Clock::time_point now) {
  switch (c.state()) {
    case ConnState::Waiting:
      return c.used() || now - c.stateSince() > kNewcomerGrace ? 0 : 3;
    case ConnState::Handling:
      return c.held() ? 1 : 4;
    case ConnState::Closed:
      return 5;
    default:
      return 2;
  }
}

bool isLoopbackAddress(const std::string& text) {
  boost::system::error_code ec;
  auto a = net::ip::make_address(text, ec);
  if (ec) return false;
  if (a.is_v6() && a.to_v6().is_v4_mapped()) a = net::ip::make_address_v4(net::ip::v4_mapped, a.to_v6());
  return a.is_loopback();
}

}  // namespace

// A newcomer past a budget is always kept: a flood of connections must never lock out the next
// client (the operator's own page). The budget of the newcomer's listener is checked first, so that
// no other listener can take the loopback one's room; then that of its address, so that one computer
// of the shack network cannot take all of its listener's room.
void HttpFront::Impl::makeRoom(const std::shared_ptr<Connection>& newest, size_t listenerBudget) {
  const std::string& addr = newest->remoteAddress();
  bool perAddress = !isLoopbackAddress(addr);
  // Within every budget even if all connections were of this listener and address: nothing to count.
  if (connCount_ <= std::min(listenerBudget, perAddress ? options.maxConnectionsPerAddress : listenerBudget)) return;
  auto all = liveConnections();
  size_t onListener = 0;
  size_t fromAddress = 0;
  for (auto& c : all) {
    if (c->evicted() || c->state() == ConnState::Closed || c->listenerId() != newest->listenerId()) continue;
    ++onListener;
    if (c->remoteAddress() == addr) ++fromAddress;
  }
  bool listenerFull = onListener > listenerBudget;
  bool addressFull = perAddress && fromAddress > options.maxConnectionsPerAddress;
  if (!listenerFull && !addressFull) return;
  std::shared_ptr<Connection> victim;
  int victimRank = 0;
  auto now = front::Clock::now();
  for (auto& c : all) {
    if (c == newest || c->evicted() || c->listenerId() != newest->listenerId()) continue;
    if (!listenerFull && c->remoteAddress() != addr) continue;
    int rank = evictionRank(*c, now);
    if (rank > 4) continue;
    if (!victim || rank < victimRank || (rank == victimRank && c->stateSince() < victim->stateSince())) {
      victim = c;
      victimRank = rank;
    }
  }
  if (victim && victim->markEvicted()) victim->closeNow();
}

Result<std::shared_ptr<HttpFront::Impl::Listener>> HttpFront::Impl::bind(
    const std::string& address, int port, bool loopback, std::function<void(const std::string&)> onFailure) {
  std::string where = hostPort(address, port);
  boost::system::error_code ec;
  auto addr = net::ip::make_address(address, ec);
  if (ec) return Error{"listen tcp " + where + ": invalid address"};
  if (port < 0 || port > 65535) return Error{"listen tcp " + where + ": invalid port"};
  tcp::endpoint endpoint(addr, static_cast<unsigned short>(port));
  auto l = std::make_shared<Listener>(*iocs.front());
  l->loopback = loopback;
  l->onFailure = std::move(onFailure);
  l->acceptor.open(endpoint.protocol(), ec);
  if (!ec) {
    platform::setListenerSocketOptions(static_cast<std::intptr_t>(l->acceptor.native_handle()));
    l->acceptor.bind(endpoint, ec);
  }
  if (!ec) l->acceptor.listen(net::socket_base::max_listen_connections, ec);
  if (ec) return Error{"listen tcp " + where + ": " + toLower(ec.message())};
  std::lock_guard lock(listenersMu_);
  l->id = nextListenerId_++;
  listeners_[l->id] = l;
  if (serving_) startAccepting(l);
  return l;
}

void HttpFront::Impl::closeListener(int id) {
  std::shared_ptr<Listener> l;
  bool serving = false;
  {
    std::lock_guard lock(listenersMu_);
    auto it = listeners_.find(id);
    if (it == listeners_.end()) return;
    l = it->second;
    listeners_.erase(it);
    serving = serving_;
  }
  l->closed = true;
  auto closeAcceptor = [l] {
    boost::system::error_code ec;
    l->acceptor.close(ec);
    l->retry.cancel();
  };
  auto ex = iocs.front()->get_executor();  // every acceptor lives on the first context
  if (!serving || ex.running_in_this_thread()) {
    closeAcceptor();
  } else {
    // The socket is closed before this returns, so that the same address and port can be bound again
    // at once (a save that keeps the shack-network settings closes and reopens the listener).
    auto done = std::make_shared<std::promise<void>>();
    auto closed = done->get_future();
    net::post(ex, [closeAcceptor, done] {
      closeAcceptor();
      done->set_value();
    });
    closed.wait_for(std::chrono::seconds(2));
  }
  for (auto& c : liveConnections()) {
    if (c->listenerId() == id) c->closeNow();
  }
}

void HttpFront::Impl::startAccepting(const std::shared_ptr<Listener>& l) {
  net::post(l->acceptor.get_executor(), [this, l] { accept(l); });
}

void HttpFront::Impl::accept(const std::shared_ptr<Listener>& l) {
  if (l->closed || stopping) return;
  // Handlers hold the front by plain pointer: the io_context they wait in is the front's own member.
  auto& context = *iocs[nextContext_++ % iocs.size()];
  l->acceptor.async_accept(context.get_executor(), [self = this, l](boost::system::error_code ec, tcp::socket socket) {
    if (l->closed || self->stopping) return;
    if (!ec) {
      self->admit(std::move(socket), *l);
      return self->accept(l);
    }
    if (ec == net::error::operation_aborted) return;
    if (acceptFailureIsFatal(ec)) {
      if (l->loopback && self->onFailure_) {
        self->onFailure_("accept failed: " + ec.message());
      } else if (l->onFailure) {
        l->onFailure("accept failed: " + ec.message());
      } else {
        spdlog::info("listener stopped accepting: {}", ec.message());
      }
      return;
    }
    l->retry.expires_after(std::chrono::milliseconds(50));
    l->retry.async_wait([self, l](boost::system::error_code waitEc) {
      if (!waitEc) self->accept(l);
    });
  });
}

void HttpFront::Impl::admit(tcp::socket socket, const Listener& listener) {
  auto conn = std::make_shared<Connection>(this, std::move(socket), listener.id);
  conn->registryEntry = registerConnection(conn);
  makeRoom(conn, listener.loopback ? options.maxConnections : options.maxOtherListenerConnections);
  conn->start();
}

void HttpFront::Impl::serve(std::function<void(const std::string&)> onFailure) {
  {
    std::lock_guard lock(listenersMu_);
    onFailure_ = std::move(onFailure);
    serving_ = true;
    for (auto& [id, l] : listeners_) startAccepting(l);
  }
  for (auto& c : iocs) work_.push_back(net::make_work_guard(*c));
  for (auto& c : iocs) {
    ioThreads_.emplace_back([ctx = c.get()] {
      for (;;) {
        try {
          ctx->run();
          return;
        } catch (const std::exception& e) {
          spdlog::info("HTTP front: {}", e.what());
        }
      }
    });
  }
}

bool HttpFront::Impl::shutdown(std::chrono::milliseconds grace) {
  stopping = true;
  std::map<int, std::shared_ptr<Listener>> closing;
  bool wasServing = false;
  {
    std::lock_guard lock(listenersMu_);
    closing.swap(listeners_);
    wasServing = serving_;
    serving_ = false;
  }
  for (auto& entry : closing) {
    std::shared_ptr<Listener> l = entry.second;
    l->closed = true;
    if (wasServing) {
      net::post(l->acceptor.get_executor(), [l] {
        boost::system::error_code ec;
        l->acceptor.close(ec);
        l->retry.cancel();
      });
    }
  }
  if (!wasServing) return true;
  for (auto& c : liveConnections()) c->stopRequested();
  bool finished = false;
  {
    std::unique_lock lock(connMu_);
    finished = connCv_.wait_for(lock, grace, [&] { return conns_.empty() && poolBusy_ == 0; });
  }
  stopContexts();
  if (!finished) return false;
  pool_.join();
  return true;
}

HttpFront::HttpFront(appRuntime& rt, const RouteTable& routes, FrontOptions options)
    : impl_(std::make_shared<Impl>(rt, routes, options)) {}

HttpFront::~HttpFront() = default;

Result<int> HttpFront::bindLoopback(int port) {
  auto l = impl_->bind("127.0.0.1", port, true);
  if (!l) return Error{l.message()};
  boost::system::error_code ec;
  auto endpoint = (*l)->acceptor.local_endpoint(ec);
  if (ec) return Error{"listen tcp 127.0.0.1:" + std::to_string(port) + ": " + ec.message()};
  return static_cast<int>(endpoint.port());
}

Result<std::shared_ptr<Closable>> HttpFront::addListener(const std::string& address, int port,
                                                         std::function<void(const std::string&)> onFailure) {
  std::string host = trimSpace(address);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (host.empty()) return Error{"listen tcp :" + std::to_string(port) + ": no address"};
  auto l = impl_->bind(host, port, false, std::move(onFailure));
  if (!l) return Error{l.message()};
  return std::shared_ptr<Closable>(std::make_shared<ListenerHandle>(impl_, (*l)->id));
}

void HttpFront::serve(std::function<void(const std::string&)> onFailure) { impl_->serve(std::move(onFailure)); }

bool HttpFront::shutdown(std::chrono::milliseconds grace) { return impl_->shutdown(grace); }

}  // namespace lumivar
