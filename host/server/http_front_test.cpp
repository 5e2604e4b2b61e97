// The front with a route table of its own: handlers that wait run beside the I/O thread, notice a
// client that went away, keep pipelined answers in order, and extra listeners come and go alone.
#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio.hpp>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include "config/app_config.hpp"
#include "server/app_runtime.hpp"
#include "server/http_front.hpp"
#include "server/response.hpp"

namespace lumivar {
namespace {

namespace net = boost::asio;
using tcp = net::ip::tcp;
using namespace std::chrono_literals;

// Sends `text` and reads until the server closes the connection.
std::string roundTrip(int port, const std::string& text) {
  net::io_context ioc;
  tcp::socket s(ioc);
  s.connect({net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)});
  net::write(s, net::buffer(text));
  std::string out;
  boost::system::error_code ec;
  char buf[4096];
  for (;;) {
    size_t n = s.read_some(net::buffer(buf), ec);
    if (ec) break;
    out.append(buf, n);
  }
  return out;
}

int freePort() {
  net::io_context ioc;
  tcp::acceptor a(ioc, {net::ip::make_address("127.0.0.1"), 0});
  return a.local_endpoint().port();
}

std::string requestText(const std::string& path, int port, bool close = true) {
  return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n" +
         (close ? "Connection: close\r\n" : "") + "\r\n";
}

struct Fixture {
  appRuntime rt{"integration", defaultConfig(), ""};
  RouteTable routes;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::once_flag releaseOnce;
  std::atomic<bool> sawClientGone{false};
  std::atomic<bool> goneHandlerDone{false};
  std::atomic<bool> heldSeen{false};
  std::unique_ptr<HttpFront> front;
  int port = 0;

  explicit Fixture(FrontOptions options = {}) {
    auto text = [](HttpResponse& res, const std::string& body) { res.setContent(body, "text/plain; charset=utf-8"); };
    routes.add({"/fast", Admission::Open, false, [text](const HttpRequest&, HttpResponse& res) { text(res, "fast"); }});
    routes.add({"/slow", Admission::Open, false,
                [this, text](const HttpRequest&, HttpResponse& res) {
                  released.wait_for(5s);
                  text(res, "slow");
                },
                true});
    routes.add({"/gone", Admission::Open, false,
                [this](const HttpRequest& req, HttpResponse& res) {
                  for (int i = 0; i < 500 && !req.cancelled(); ++i) std::this_thread::sleep_for(10ms);
                  sawClientGone = req.cancelled();
                  goneHandlerDone = true;
                  res.status = 204;
                },
                true});
    routes.add({"/where", Admission::Open, false, [text](const HttpRequest& req, HttpResponse& res) {
                  text(res, req.localAddr + " " + std::to_string(req.localPort));
                }});
    routes.add({"/held", Admission::Open, false, [this, text](const HttpRequest&, HttpResponse& res) {
                  text(res, "held");
                  res.delay = 30s;
                  heldSeen = true;
                }});
    options.ioThreads = 1;  // one I/O thread: a handler that blocked it would stall everything
    front = std::make_unique<HttpFront>(rt, routes, options);
    port = *front->bindLoopback(0);
    front->serve([](const std::string&) {});
  }
  void releaseSlow() {
    std::call_once(releaseOnce, [this] { release.set_value(); });
  }
  ~Fixture() {
    releaseSlow();
    EXPECT_TRUE(front->shutdown(3000ms));
  }
};

TEST(HttpFront, WaitingHandlersRunBesideTheIOThreadAndKeepPipelinedOrder) {
  Fixture f;
  // A slow request followed on the same connection by a fast one.
  auto pipelined = std::async(std::launch::async, [&] {
    return roundTrip(f.port, requestText("/slow", f.port, false) + requestText("/fast", f.port));
  });
  // While the slow handler waits, another connection is served at once.
  auto started = std::chrono::steady_clock::now();
  std::string other = roundTrip(f.port, requestText("/fast", f.port));
  EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
  EXPECT_NE(other.find("\r\n\r\nfast"), std::string::npos) << other;
  EXPECT_EQ(pipelined.wait_for(0ms), std::future_status::timeout);
  f.releaseSlow();
  std::string both = pipelined.get();
  auto slow = both.find("slow");
  auto fast = both.find("fast");
  ASSERT_NE(slow, std::string::npos) << both;
  ASSERT_NE(fast, std::string::npos) << both;
  EXPECT_LT(slow, fast);
}

TEST(HttpFront, AWaitingHandlerSeesTheClientLeave) {
  Fixture f;
  {
    net::io_context ioc;
    tcp::socket s(ioc);
    s.connect({net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(f.port)});
    net::write(s, net::buffer(requestText("/gone", f.port, false)));
    std::this_thread::sleep_for(50ms);
  }  // closed while the handler runs
  for (int i = 0; i < 500 && !f.goneHandlerDone; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(f.goneHandlerDone);
  EXPECT_TRUE(f.sawClientGone);
}

TEST(HttpFront, AnExtraListenerServesTheSameRoutesAndClosesAlone) {
  Fixture f;
  int extraPort = freePort();
  auto extra = f.front->addListener("127.0.0.2", extraPort);
  ASSERT_TRUE(extra) << extra.message();
  net::io_context ioc;
  auto ask = [&](const std::string& address, int port) {
    tcp::socket s(ioc);
    s.connect({net::ip::make_address(address), static_cast<unsigned short>(port)});
    net::write(s, net::buffer(requestText("/where", port)));
    std::string out;
    boost::system::error_code ec;
    char buf[1024];
    for (size_t n; (n = s.read_some(net::buffer(buf), ec)), !ec;) out.append(buf, n);
    return out.substr(out.find("\r\n\r\n") + 4);
  };
  EXPECT_EQ(ask("127.0.0.2", extraPort), "127.0.0.2 " + std::to_string(extraPort));
  EXPECT_EQ(ask("127.0.0.1", f.port), "127.0.0.1 " + std::to_string(f.port));
  (*extra)->close();
  // The extra port is free again (the close reaches the acceptor through the I/O thread).
  bool freed = false;
  for (int i = 0; i < 200 && !freed; ++i) {
    tcp::acceptor probe(ioc);
    boost::system::error_code ec;
    probe.open(tcp::v4(), ec);
    probe.set_option(net::socket_base::reuse_address(true), ec);  // past connections linger in TIME_WAIT
    probe.bind({net::ip::make_address("127.0.0.2"), static_cast<unsigned short>(extraPort)}, ec);
    freed = !ec;
    if (!freed) std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(freed);
  EXPECT_EQ(ask("127.0.0.1", f.port), "127.0.0.1 " + std::to_string(f.port));
  EXPECT_FALSE(f.front->addListener("", 1234));
}

// A reply held back (a wrong station token) waits on a timer: the one I/O thread goes on serving, and a
// stopping server sends the held reply at once instead of waiting it out.
TEST(HttpFront, AHeldReplyHoldsNoThreadAndLeavesWhenTheServerStops) {
  auto f = std::make_unique<Fixture>();
  int port = f->port;
  auto held = std::async(std::launch::async, [port] { return roundTrip(port, requestText("/held", port)); });
  for (int i = 0; i < 1000 && !f->heldSeen; ++i) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(f->heldSeen);
  EXPECT_NE(roundTrip(port, requestText("/fast", port)).find("\r\n\r\nfast"), std::string::npos);
  EXPECT_EQ(held.wait_for(0s), std::future_status::timeout);
  EXPECT_TRUE(f->front->shutdown(3000ms));
  EXPECT_NE(held.get().find("\r\n\r\nheld"), std::string::npos);
}

// Closing a listener has finished when close() returns: the same address and port bind again at once.
TEST(HttpFront, ClosingAListenerFreesItsAddressAtOnce) {
  Fixture f;
  int extraPort = freePort();
  for (int round = 0; round < 3; ++round) {
    auto extra = f.front->addListener("127.0.0.2", extraPort);
    ASSERT_TRUE(extra) << "round " << round << ": " << extra.message();
    (*extra)->close();
  }
}

}  // namespace
}  // namespace lumivar

namespace lumivar {
namespace {

// Reads until the server closes the connection or `limit` passes; the bytes read and whether it closed.
std::pair<std::string, bool> readToClose(tcp::socket& s, std::chrono::seconds limit) {
  std::string out;
  bool closed = false;
  auto deadline = std::chrono::steady_clock::now() + limit;
  s.non_blocking(true);
  char buf[4096];
  while (!closed && std::chrono::steady_clock::now() < deadline) {
    boost::system::error_code ec;
    size_t n = s.read_some(net::buffer(buf), ec);
    if (ec == net::error::would_block) {
      std::this_thread::sleep_for(10ms);
    } else if (ec) {
      closed = true;
    } else {
      out.append(buf, n);
    }
  }
  return {out, closed};
}

tcp::socket connectTo(net::io_context& ioc, int port) {
  tcp::socket s(ioc);
  s.connect({net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)});
  return s;
}

// Past its budget a listener keeps the newcomer and closes its oldest connection, whether that one is
// idle, holds a reply back or is still sending its head (each long before its own time limit); another
// listener's budget is its own.
TEST(HttpFront, PastTheBudgetTheNewcomerIsServedAndTheOldOnesGoWhateverTheirState) {
  FrontOptions options;
  options.maxConnections = 1;
  options.maxOtherListenerConnections = 2;
  Fixture f(options);
  net::io_context ioc;
  auto held = [&] {
    auto s = connectTo(ioc, f.port);
    f.heldSeen = false;
    net::write(s, net::buffer(requestText("/held", f.port)));
    for (int i = 0; i < 1000 && !f.heldSeen; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(f.heldSeen);
    return s;
  };
  auto slowHead = [&] {
    auto s = connectTo(ioc, f.port);
    net::write(s, net::buffer(std::string("GET /fast HTTP/1.1\r\nHost: 127.0.0.1:")));
    return s;
  };
  auto idle = [&] { return connectTo(ioc, f.port); };
  const std::pair<const char*, std::function<tcp::socket()>> olds[] = {
      {"held reply", held}, {"slow head", slowHead}, {"idle", idle}};
  for (const auto& [what, open] : olds) {
    auto old = open();
    EXPECT_NE(roundTrip(f.port, requestText("/fast", f.port)).find("\r\n\r\nfast"), std::string::npos) << what;
    auto [data, closed] = readToClose(old, 4s);
    EXPECT_TRUE(closed) << what;
    EXPECT_EQ(data, "") << what;  // a held reply never went out
  }

  // Another listener past its own budget of 2 closes its own oldest, never a loopback one.
  int otherPort = freePort();
  auto other = f.front->addListener("127.0.0.1", otherPort);
  ASSERT_TRUE(other) << other.message();
  auto kept = connectTo(ioc, f.port);
  auto first = connectTo(ioc, otherPort);
  auto second = connectTo(ioc, otherPort);
  auto third = connectTo(ioc, otherPort);
  EXPECT_TRUE(readToClose(first, 10s).second);
  net::write(kept, net::buffer(requestText("/fast", f.port)));
  EXPECT_NE(readToClose(kept, 10s).first.find("\r\n\r\nfast"), std::string::npos);
  (*other)->close();
}

}  // namespace
}  // namespace lumivar

namespace lumivar {
namespace {

size_t openSockets() {
  size_t n = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    std::error_code linkEc;
    if (std::filesystem::read_symlink(entry.path(), linkEc).string().rfind("socket:", 0) == 0) ++n;
  }
  return n;
}

// A client that leaves while its reply is held back on a timer frees its connection at once, not when
// the reply was due (30 s here).
TEST(HttpFront, AClientLeavingAHeldReplyIsNoticed) {
  Fixture f;
  size_t before = openSockets();
  {
    net::io_context ioc;
    auto s = connectTo(ioc, f.port);
    net::write(s, net::buffer(requestText("/held", f.port)));
    for (int i = 0; i < 1000 && !f.heldSeen; ++i) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(f.heldSeen);
  }
  bool freed = false;
  for (int i = 0; i < 1000 && !freed; ++i) {
    freed = openSockets() <= before;
    if (!freed) std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(freed);
}

}  // namespace
}  // namespace lumivar
