// A loopback TCP listener that accepts connections, reads what arrives and never answers: the outside
// service that does not reply. Counts the connections and how many the other side has closed.
#pragma once

#include <atomic>
#include <boost/asio.hpp>
#include <memory>
#include <string>
#include <thread>

namespace lumivar::testing {

class HangingListener {
 public:
  HangingListener() : acceptor_(io_, {boost::asio::ip::make_address("127.0.0.1"), 0}) {
    acceptNext();
    thread_ = std::thread([this] { io_.run(); });
  }
  ~HangingListener() {
    io_.stop();
    thread_.join();
  }
  HangingListener(const HangingListener&) = delete;
  HangingListener& operator=(const HangingListener&) = delete;

  std::string base() const { return "http://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port()); }
  int accepted() const { return accepted_; }
  int closedByPeer() const { return closed_; }

 private:
  struct Connection {
    boost::asio::ip::tcp::socket socket;
    char buffer[1024];
  };

  void acceptNext() {
    acceptor_.async_accept([this](boost::system::error_code ec, boost::asio::ip::tcp::socket s) {
      if (ec) return;
      ++accepted_;
      auto c = std::make_shared<Connection>(Connection{std::move(s), {}});
      readUntilClosed(c);
      acceptNext();
    });
  }

  void readUntilClosed(std::shared_ptr<Connection> c) {
    c->socket.async_read_some(boost::asio::buffer(c->buffer), [this, c](boost::system::error_code ec, size_t) {
      if (ec) {
        ++closed_;
        return;
      }
      readUntilClosed(c);
    });
  }

  boost::asio::io_context io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  std::thread thread_;
  std::atomic<int> accepted_{0};
  std::atomic<int> closed_{0};
};

}  // namespace lumivar::testing
