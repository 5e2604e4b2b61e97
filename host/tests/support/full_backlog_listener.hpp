// A TCP listener on 127.0.0.1 whose accept queue is full, so the kernel drops further handshakes and a
// connect to it hangs until the connector gives up or is stopped.
#pragma once

#include <boost/asio.hpp>
#include <chrono>
#include <memory>
#include <vector>

namespace lumivar::testing {

class fullBacklogListener {
 public:
  fullBacklogListener() {
    using boost::asio::ip::tcp;
    acceptor_.open(tcp::v4());
    acceptor_.bind(tcp::endpoint(boost::asio::ip::address_v4::loopback(), 0));
    acceptor_.listen(0);
    for (int i = 0; i < 16 && !hanging_; ++i) {
      auto s = std::make_unique<tcp::socket>(io_);
      bool done = false;
      s->async_connect(acceptor_.local_endpoint(), [&](const boost::system::error_code&) { done = true; });
      io_.restart();
      io_.run_for(std::chrono::milliseconds(300));
      hanging_ = !done;
      fillers_.push_back(std::move(s));
    }
  }
  /** False when this system completed every handshake, so no connect can be held open. */
  bool hangs() const { return hanging_; }
  int port() const { return acceptor_.local_endpoint().port(); }

 private:
  boost::asio::io_context io_;
  boost::asio::ip::tcp::acceptor acceptor_{io_};
  std::vector<std::unique_ptr<boost::asio::ip::tcp::socket>> fillers_;
  bool hanging_ = false;
};

}  // namespace lumivar::testing
