// Shared by the front's own .cpp files only: the Boost.Beast types the server reads and writes with,
// the server core and one connection. Beast's headers cost seconds of compile time per file, so
// nothing outside the front includes this.
#pragma once

#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/http_front.hpp"
#include "server/http_head.hpp"

namespace lumivar::front {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

using RequestParser = http::request_parser<http::string_body>;

/** A fresh parser with the head limit set; the body limit is set once the head has been judged. */
void prepareParser(RequestParser& parser);

/** The head the parser has read, in the host's own types. */
RequestHead headFromParser(const RequestParser& parser);

/** The plain-text reply for a head the parser refused: 431 for an oversized head, 400 otherwise. */
HttpResponse refusalForParseError(const beast::error_code& ec);

/** Where a connection is in its request cycle. Waiting and Head are "between requests": such a
 *  connection may be closed to make room or to stop. */
enum class ConnState { Waiting, Head, Body, Handling, Writing, Lingering, Closed };

class Connection;

}  // namespace lumivar::front

namespace lumivar {

class HttpFront::Impl {
 public:
  using ConnList = std::list<std::weak_ptr<front::Connection>>;

 private:
  // Declared first so that they are destroyed last: destroying the io_context destroys the
  // connections its pending operations hold, and each takes itself off this list.
  std::mutex connMu_;
  std::condition_variable connCv_;
  ConnList conns_;
  std::atomic<size_t> connCount_{0};
  std::atomic<int> poolBusy_{0};

 public:
  Impl(appRuntime& rt, const RouteTable& routes, FrontOptions options);
  ~Impl();

  appRuntime& rt;
  const RouteTable& routes;
  const FrontOptions options;
  // One io_context per I/O thread; each connection stays on one of them for its whole life, so its
  // handlers never run concurrently and never hop between threads.
  std::vector<std::unique_ptr<front::net::io_context>> iocs;
  std::atomic<bool> stopping{false};

  /** Runs `fn` on the worker pool (handlers that wait). */
  void runOnPool(std::function<void()> fn);

  // ---- connections ----
  ConnList::iterator registerConnection(const std::shared_ptr<front::Connection>& conn);
  void unregisterConnection(ConnList::iterator it);

  // ---- listeners ----
  struct Listener {
    int id = 0;
    front::tcp::acceptor acceptor;
    front::net::steady_timer retry;
    bool loopback = false;
    std::function<void(const std::string&)> onFailure;  // other listeners: when accepting fails
    std::atomic<bool> closed{false};
    explicit Listener(front::net::io_context& ioc) : acceptor(ioc), retry(ioc) {}
  };
  Result<std::shared_ptr<Listener>> bind(const std::string& address, int port, bool loopback,
                                         std::function<void(const std::string&)> onFailure = {});
  void closeListener(int id);

  void serve(std::function<void(const std::string&)> onFailure);
  bool shutdown(std::chrono::milliseconds grace);

 private:
  void startAccepting(const std::shared_ptr<Listener>& l);
  void accept(const std::shared_ptr<Listener>& l);
  void admit(front::tcp::socket socket, const Listener& listener);
  void makeRoom(const std::shared_ptr<front::Connection>& newest, size_t listenerBudget);
  std::vector<std::shared_ptr<front::Connection>> liveConnections();
  void stopContexts();

  std::function<void(const std::string&)> onFailure_;
  std::vector<front::net::executor_work_guard<front::net::io_context::executor_type>> work_;
  std::atomic<size_t> nextContext_{0};
  std::vector<std::thread> ioThreads_;
  front::net::thread_pool pool_;

  std::mutex listenersMu_;
  std::map<int, std::shared_ptr<Listener>> listeners_;
  int nextListenerId_ = 1;
  bool serving_ = false;
};

}  // namespace lumivar

namespace lumivar::front {

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(HttpFront::Impl* front, tcp::socket socket, int listenerId);
  ~Connection();

  void start();

  /** Thread-safe. Closes the connection when it is between requests (`alsoSendingHead`: also when a
   *  head has begun but is incomplete); otherwise nothing. */
  void closeIfWaiting(bool alsoSendingHead);
  /** Thread-safe. Closes the connection whatever it is doing (its listener was closed). */
  void closeNow();
  /** Thread-safe. The server stops: close between requests, finish the request in progress. */
  void stopRequested();

  ConnState state() const { return state_.load(); }
  /** When the connection entered its present state. */
  Clock::time_point stateSince() const { return Clock::time_point(Clock::duration(stateSince_.load())); }
  /** A reply is being held back on a timer. */
  bool held() const { return delaying_.load(); }
  /** The client has sent at least one byte. */
  bool used() const { return used_.load(); }
  int listenerId() const { return listenerId_; }
  const std::string& remoteAddress() const { return remoteAddr_; }
  /** Marks the connection as chosen to make room; false when another newcomer chose it already. */
  bool markEvicted() { return !evicted_.exchange(true); }
  bool evicted() const { return evicted_.load(); }

  HttpFront::Impl::ConnList::iterator registryEntry;

 private:
  void waitForRequest();
  void onFirstBytes(beast::error_code ec, std::size_t n);
  void readHead(Clock::time_point deadline);
  void onHead(beast::error_code ec);
  void sendContinueThenReadBody();
  void readBody();
  void onBody(beast::error_code ec);
  void runHandler();
  void watchPeer();
  void onWatch(beast::error_code ec, std::size_t n);
  void finishHandler(HttpResponse res);
  void sendReply(HttpResponse res, bool closeAfter);
  template <class Message>
  void writeMessage(std::shared_ptr<Message> msg, bool closeAfter, std::size_t bodySize);
  template <class Message, class Serializer>
  void writeSome(std::shared_ptr<Message> msg, std::shared_ptr<Serializer> sr, bool closeAfter);
  void onWritten(beast::error_code ec, bool closeAfter);
  void linger();
  void close();
  void setState(ConnState s);

  HttpFront::Impl* front_;
  beast::tcp_stream stream_;
  net::steady_timer delayTimer_;  // a reply held back for its `delay`
  std::atomic<bool> delaying_{false};
  beast::flat_buffer buffer_;
  std::optional<RequestParser> parser_;
  int listenerId_;
  std::string remoteAddr_;
  std::string localAddr_;
  int localPort_ = 0;
  Clock::time_point accepted_;
  bool firstRequest_ = true;

  // The request in progress.
  std::optional<RequestHead> head_;
  unsigned version_ = 11;
  bool headMethod_ = false;
  bool keepAlive_ = true;
  HeadDecision decision_;
  std::shared_ptr<std::atomic<bool>> clientGone_;
  bool watching_ = false;
  std::optional<HttpResponse> pendingReply_;
  bool closeAfterReply_ = false;
  std::vector<char> scratch_;

  std::atomic<ConnState> state_{ConnState::Waiting};
  std::atomic<Clock::rep> stateSince_{0};
  std::atomic<bool> evicted_{false};
  std::atomic<bool> used_{false};
  Clock::time_point writeStarted_{};
  uint64_t written_ = 0;
};

}  // namespace lumivar::front
