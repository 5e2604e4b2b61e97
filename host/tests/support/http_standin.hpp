// A stand-in HTTP service on 127.0.0.1 for host unit tests: each path answers as the test programs it
// (a function of the request), every request is recorded, and each connection is served on a thread
// of its own so that concurrent clients really run side by side.
#pragma once

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/http_message.hpp"

namespace lumivar::testing {

class HttpStandin {
 public:
  struct Request {
    std::string target;  // path and query as sent
    std::string path;    // decoded path
    std::multimap<std::string, std::string> query;
    std::string param(const std::string& name) const {
      auto it = query.find(name);
      return it == query.end() ? std::string() : it->second;
    }
  };
  struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "text/xml; charset=utf-8";
  };
  using Handler = std::function<Reply(const Request&)>;

  HttpStandin() : acceptor_(io_, {boost::asio::ip::make_address("127.0.0.1"), 0}) {
    acceptThread_ = std::thread([this] { acceptLoop(); });
  }
  ~HttpStandin() {
    {
      std::lock_guard lock(mu_);
      stopping_ = true;
    }
    // Wakes the blocked accept with a connection of our own.
    boost::system::error_code ec;
    boost::asio::ip::tcp::socket poke(io_);
    poke.connect(acceptor_.local_endpoint(), ec);
    acceptThread_.join();
    for (auto& t : connections_) t.join();
  }
  HttpStandin(const HttpStandin&) = delete;
  HttpStandin& operator=(const HttpStandin&) = delete;

  std::string base() const { return "http://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port()); }

  /** Sets how a path answers; unknown paths get 404. */
  void route(const std::string& path, Handler handler) {
    std::lock_guard lock(mu_);
    routes_[path] = std::move(handler);
  }
  /** Forgets every route and recorded request. */
  void reset() {
    std::lock_guard lock(mu_);
    routes_.clear();
    requests_.clear();
  }
  std::vector<Request> requests() const {
    std::lock_guard lock(mu_);
    return requests_;
  }
  /** The recorded requests whose query has `name` = `value`. */
  size_t countWith(const std::string& name, const std::string& value) const {
    size_t n = 0;
    for (const auto& r : requests()) n += r.param(name) == value ? 1 : 0;
    return n;
  }

 private:
  void acceptLoop() {
    for (;;) {
      boost::asio::ip::tcp::socket socket(io_);
      boost::system::error_code ec;
      acceptor_.accept(socket, ec);
      std::lock_guard lock(mu_);
      if (stopping_ || ec) return;
      connections_.emplace_back([this, s = std::move(socket)]() mutable { serve(std::move(s)); });
    }
  }

  void serve(boost::asio::ip::tcp::socket socket) {
    namespace http = boost::beast::http;
    boost::beast::flat_buffer buffer;
    http::request<http::string_body> req;
    boost::system::error_code ec;
    http::read(socket, buffer, req, ec);
    if (ec) return;
    Request r;
    r.target = std::string(req.target());
    splitTarget(r.target, r.path, r.query);
    Handler handler;
    {
      std::lock_guard lock(mu_);
      requests_.push_back(r);
      auto it = routes_.find(r.path);
      if (it != routes_.end()) handler = it->second;
    }
    Reply reply = handler ? handler(r) : Reply{404, "not here", "text/plain"};
    http::response<http::string_body> res{static_cast<http::status>(reply.status), 11};
    res.set(http::field::content_type, reply.contentType);
    res.set(http::field::connection, "close");
    res.body() = reply.body;
    res.prepare_payload();
    http::write(socket, res, ec);
    socket.shutdown(boost::asio::ip::tcp::socket::shutdown_both, ec);
  }

  boost::asio::io_context io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  mutable std::mutex mu_;
  bool stopping_ = false;
  std::map<std::string, Handler> routes_;
  std::vector<Request> requests_;
  std::vector<std::thread> connections_;
  std::thread acceptThread_;
};

}  // namespace lumivar::testing
