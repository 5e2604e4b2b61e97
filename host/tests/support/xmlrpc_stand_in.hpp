// An XML-RPC server on 127.0.0.1 standing in for FLDigi: one HTTP request per connection, the reply
// chosen by a handler from the method name and the raw request body. It records every body it got.
#pragma once

#include <atomic>
#include <boost/asio.hpp>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace lumivar::testing {

// Runs a small blocking HTTP server on its own thread. For each connection, serve reads a request
// up to its declared length, records the body and method name, asks the handler for a reply and
// writes it back. The two lists are shared with the test's thread under mu_. The handler runs on
// the server thread without that lock, so it can call bodies or calls, and what it captures must
// outlive this object.
class xmlRPCStandIn {
 public:
  struct Reply {
    int status = 200;
    std::string body;
  };
  using Handler = std::function<Reply(const std::string& method, const std::string& body)>;

  explicit xmlRPCStandIn(Handler handler) : handler_(std::move(handler)) {
    using boost::asio::ip::tcp;
    acceptor_.open(tcp::v4());
    acceptor_.bind(tcp::endpoint(boost::asio::ip::address_v4::loopback(), 0));
    acceptor_.listen();
    port_ = acceptor_.local_endpoint().port();
    // Started last, since serve uses the listening acceptor; port_ is also final by then.
    thread_ = std::thread([this] { serve(); });
  }
  ~xmlRPCStandIn() {
    // Set before the wake-up connection, which exists only to make the blocking accept return. In
    // the other order serve could take that connection for a request and wait on it, while join
    // waits for serve.
    stopping_ = true;
    boost::system::error_code ec;
    boost::asio::ip::tcp::socket wake(io_);
    wake.connect({boost::asio::ip::address_v4::loopback(), static_cast<unsigned short>(port_)}, ec);
    thread_.join();
  }

  int port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/RPC2"; }

  /** Request bodies received so far. */
  std::vector<std::string> bodies() const {
    std::lock_guard lock(mu_);
    return bodies_;
  }
  /** How many calls of `method` arrived. */
  size_t calls(const std::string& method) const {
    std::lock_guard lock(mu_);
    size_t n = 0;
    for (const auto& m : methods_) n += m == method ? 1 : 0;
    return n;
  }

  /** A method response whose value is the text, untyped (as FLDigi answers). */
  static std::string textReply(const std::string& text) {
    return "<?xml version=\"1.0\"?>\n<methodResponse><params><param>\n\t<value>" + text +
           "</value>\n</param></params></methodResponse>";
  }

 private:
  void serve() {
    using boost::asio::ip::tcp;
    while (!stopping_) {
      tcp::socket sock(io_);
      boost::system::error_code ec;
      acceptor_.accept(sock, ec);
      if (ec || stopping_) return;
      std::string request;
      char buf[4096];
      size_t headerEnd = std::string::npos;
      size_t length = 0;
      while (!ec) {
        size_t n = sock.read_some(boost::asio::buffer(buf), ec);
        request.append(buf, n);
        // Searches the whole text so far, so a blank line split across two reads is still found.
        if (headerEnd == std::string::npos && (headerEnd = request.find("\r\n\r\n")) != std::string::npos) {
          auto at = request.find("Content-Length:");
          // Skips the 15 characters of the header name and colon; for "Content-Length: 120" stoul
          // passes over the space and stops at the line end, giving 120.
          length = at == std::string::npos ? 0 : std::stoul(request.substr(at + 15));
          headerEnd += 4;
        }
        if (headerEnd != std::string::npos && request.size() >= headerEnd + length) break;
      }
      if (headerEnd == std::string::npos) continue;
      std::string body = request.substr(headerEnd, length);
      std::string method;
      auto open = body.find("<methodName>");
      auto close = body.find("</methodName>");
      // The opening tag has 12 characters: with open at 30 and close at 50, the name is the 8
      // characters from 42. Without both tags it stays empty.
      if (open != std::string::npos && close != std::string::npos) method = body.substr(open + 12, close - open - 12);
      {
        // Recorded before the reply goes out, so a client holding its answer already finds its
        // call counted.
        std::lock_guard lock(mu_);
        bodies_.push_back(body);
        methods_.push_back(method);
      }
      Reply r = handler_(method, body);
      std::string text = "HTTP/1.1 " + std::to_string(r.status) +
                         " X\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(r.body.size()) +
                         "\r\nConnection: close\r\n\r\n" + r.body;
      boost::asio::write(sock, boost::asio::buffer(text), ec);
    }
  }

  Handler handler_;
  boost::asio::io_context io_;
  boost::asio::ip::tcp::acceptor acceptor_{io_};
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mu_;
  std::vector<std::string> bodies_;
  std::vector<std::string> methods_;
  std::thread thread_;
};

}  // namespace lumivar::testing
