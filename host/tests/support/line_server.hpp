// A stand-in for a text-line node (a DX cluster, a logger's TCP API) on 127.0.0.1: plain or TLS, one
// client at a time. It records every line the client sends with its arrival time, sends raw bytes on
// request, and can drop the client or stay silent (never read) to show how a client copes.
#pragma once

#include <openssl/ssl.h>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace lumivar::testing {

/** Polls `done` until it holds or `limit` passes; true when it held. */
inline bool waitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

/** Certificate and key files a TLS server presents. */
struct ServerCertificate {
  std::string chainFile;
  std::string keyFile;
};

/** A test certificate authority made with the openssl program in `dir`: ca.pem signs localhost.pem
 *  (DNS name localhost only); rogue.pem is a self-signed certificate for localhost that nothing trusts. */
struct TestPKI {
  std::string dir;
  std::string caFile;
  ServerCertificate localhost;
  ServerCertificate rogue;
  bool ok = false;

  explicit TestPKI(const std::string& folder) : dir(folder) {
    caFile = dir + "/ca.pem";
    localhost = {dir + "/localhost.pem", dir + "/localhost.key"};
    rogue = {dir + "/rogue.pem", dir + "/rogue.key"};
    {
      std::ofstream ext(dir + "/leaf.ext");
      ext << "subjectAltName=DNS:localhost\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n";
    }
    const std::string key = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes ";
    const std::string quiet = " >/dev/null 2>&1";
    const std::string d = "'" + dir + "'";
    const std::string commands[] = {
        "openssl req -x509" + key + "-keyout " + d + "/ca.key -out " + d +
            "/ca.pem -days 2 -subj '/CN=Lumivar Test CA' -addext basicConstraints=critical,CA:TRUE"
            " -addext keyUsage=critical,keyCertSign,cRLSign",
        "openssl req" + key + "-keyout " + d + "/localhost.key -out " + d + "/localhost.csr -subj '/CN=localhost'",
        "openssl x509 -req -in " + d + "/localhost.csr -CA " + d + "/ca.pem -CAkey " + d +
            "/ca.key -CAcreateserial -days 2 -extfile " + d + "/leaf.ext -out " + d + "/localhost.pem",
        "openssl req -x509" + key + "-keyout " + d + "/rogue.key -out " + d +
            "/rogue.pem -days 2 -subj '/CN=localhost' -addext subjectAltName=DNS:localhost",
    };
    ok = true;
    for (const auto& c : commands) ok = ok && std::system((c + quiet).c_str()) == 0;
  }
};

class LineServer {
 public:
  struct Received {
    std::string text;   // without the line end
    bool crlf = false;  // ended by CR LF
    std::chrono::steady_clock::time_point at;
  };

  /** Listens on 127.0.0.1 on a free port. With a certificate it speaks TLS; with `readInput` false it
   *  never reads what the client sends. */
  explicit LineServer(std::optional<ServerCertificate> cert = std::nullopt, bool readInput = true)
      : readInput_(readInput) {
    if (cert) {
      tls_.emplace(boost::asio::ssl::context::tls_server);
      tls_->use_certificate_chain_file(cert->chainFile);
      tls_->use_private_key_file(cert->keyFile, boost::asio::ssl::context::pem);
      SSL_CTX_set_tlsext_servername_arg(tls_->native_handle(), this);
      SSL_CTX_set_tlsext_servername_callback(tls_->native_handle(), &LineServer::noteServerName);
    }
    acceptor_.open(boost::asio::ip::tcp::v4());
    acceptor_.set_option(boost::asio::ip::tcp::acceptor::reuse_address(true));
    acceptor_.bind({boost::asio::ip::make_address("127.0.0.1"), 0});
    acceptor_.listen();
    port_ = acceptor_.local_endpoint().port();
    accept();
    thread_ = std::thread([this] { ioc_.run(); });
  }

  ~LineServer() {
    boost::asio::post(ioc_, [this] {
      boost::system::error_code ec;
      acceptor_.close(ec);
      for (auto& c : clients_) c->close();
      clients_.clear();
      client_.reset();
    });
    work_.reset();  // run() returns once the closed sockets' operations have ended
    thread_.join();
  }

  LineServer(const LineServer&) = delete;
  LineServer& operator=(const LineServer&) = delete;

  int port() const { return port_; }

  /** Connections accepted so far (TLS: those whose handshake succeeded). */
  int accepted() const {
    std::lock_guard lock(mu_);
    return accepted_;
  }

  std::vector<Received> lines() const {
    std::lock_guard lock(mu_);
    return lines_;
  }

  bool waitForLines(size_t n, std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) const {
    return waitUntil([&] { return lines().size() >= n; }, limit);
  }

  /** True once the current client's stream ended (the client closed it, or it failed). */
  bool clientGone() const {
    std::lock_guard lock(mu_);
    return clientGone_;
  }

  /** The server names TLS clients asked for, in order; "" for a hello without one. */
  std::vector<std::string> serverNames() const {
    std::lock_guard lock(mu_);
    return serverNames_;
  }

  /** Bytes sent to every client as soon as it connects (a node's greeting or prompt). */
  void setGreeting(std::string bytes) {
    std::lock_guard lock(mu_);
    greeting_ = std::move(bytes);
  }

  /** Sends raw bytes to the current client. A client's first line can arrive before the accept has
   *  run here, so this waits (up to 10 s) for a first client rather than sending to nobody. */
  void send(std::string bytes) {
    waitForFirstClient();
    boost::asio::post(ioc_, [this, bytes = std::move(bytes)] {
      if (client_) client_->write(bytes);
    });
  }

  /** Closes the current client's connection once what was sent to it has gone out. */
  void dropClient() {
    waitForFirstClient();
    boost::asio::post(ioc_, [this] {
      if (client_) client_->closeAfterWrites();
    });
  }

 private:
  void waitForFirstClient() const {
    waitUntil([&] { return accepted() > 0; });
  }

  struct Client : std::enable_shared_from_this<Client> {
    LineServer* server;
    boost::asio::ssl::stream<boost::asio::ip::tcp::socket> stream;
    bool tls;
    boost::asio::streambuf input;
    std::deque<std::string> queue;
    bool closeWhenSent = false;

    Client(LineServer* s, boost::asio::ip::tcp::socket sock, boost::asio::ssl::context& ctx, bool useTLS)
        : server(s), stream(std::move(sock), ctx), tls(useTLS) {}

    template <class F>
    void withStream(F&& f) {
      if (tls) {
        f(stream);
      } else {
        f(stream.next_layer());
      }
    }

    void start() {
      if (!tls) return ready();
      auto self = shared_from_this();
      stream.async_handshake(boost::asio::ssl::stream_base::server, [self](const boost::system::error_code& ec) {
        if (ec) return self->ended();
        self->ready();
      });
    }

    void ready() {
      std::string greeting;
      {
        std::lock_guard lock(server->mu_);
        ++server->accepted_;
        greeting = server->greeting_;
      }
      if (!greeting.empty()) write(greeting);
      if (server->readInput_) read();
    }

    void read() {
      auto self = shared_from_this();
      withStream([&](auto& s) {
        boost::asio::async_read_until(s, input, '\n', [self](const boost::system::error_code& ec, size_t n) {
          if (ec) return self->ended();
          std::string line(boost::asio::buffers_begin(self->input.data()),
                           boost::asio::buffers_begin(self->input.data()) + n);
          self->input.consume(n);
          line.pop_back();
          bool crlf = !line.empty() && line.back() == '\r';
          if (crlf) line.pop_back();
          {
            std::lock_guard lock(self->server->mu_);
            self->server->lines_.push_back({line, crlf, std::chrono::steady_clock::now()});
          }
          self->read();
        });
      });
    }

    void write(const std::string& bytes) {
      queue.push_back(bytes);
      if (queue.size() == 1) writeNext();
    }

    void writeNext() {
      auto self = shared_from_this();
      withStream([&](auto& s) {
        boost::asio::async_write(s, boost::asio::buffer(queue.front()),
                                 [self](const boost::system::error_code& ec, size_t) {
                                   self->queue.pop_front();
                                   if (!ec && !self->queue.empty()) return self->writeNext();
                                   if (self->closeWhenSent) self->close();
                                 });
      });
    }

    void ended() {
      std::lock_guard lock(server->mu_);
      server->clientGone_ = true;
    }

    void closeAfterWrites() {
      closeWhenSent = true;
      if (queue.empty()) close();
    }

    void close() {
      boost::system::error_code ec;
      stream.next_layer().shutdown(boost::asio::ip::tcp::socket::shutdown_both, ec);
      stream.next_layer().close(ec);
    }
  };

  static int noteServerName(SSL* ssl, int*, void* arg) {
    auto* self = static_cast<LineServer*>(arg);
    const char* name = SSL_get_servername(ssl, TLSEXT_NAMETYPE_host_name);
    std::lock_guard lock(self->mu_);
    self->serverNames_.push_back(name ? name : "");
    return SSL_TLSEXT_ERR_OK;
  }

  void accept() {
    acceptor_.async_accept([this](const boost::system::error_code& ec, boost::asio::ip::tcp::socket sock) {
      if (ec) return;
      {
        std::lock_guard lock(mu_);
        clientGone_ = false;
      }
      // Earlier clients stay connected (two dials at once must both get through); send and drop act on
      // the newest.
      client_ = std::make_shared<Client>(this, std::move(sock), tls_ ? *tls_ : plainContext_, tls_.has_value());
      clients_.push_back(client_);
      client_->start();
      accept();
    });
  }

  boost::asio::io_context ioc_;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_ = boost::asio::make_work_guard(ioc_);
  std::optional<boost::asio::ssl::context> tls_;
  boost::asio::ssl::context plainContext_{boost::asio::ssl::context::tls_server};  // unused by plain streams
  boost::asio::ip::tcp::acceptor acceptor_{ioc_};
  std::shared_ptr<Client> client_;
  std::vector<std::shared_ptr<Client>> clients_;
  std::thread thread_;
  int port_ = 0;
  bool readInput_ = true;

  mutable std::mutex mu_;
  std::vector<Received> lines_;
  int accepted_ = 0;
  bool clientGone_ = false;
  std::vector<std::string> serverNames_;
  std::string greeting_;
};

}  // namespace lumivar::testing
