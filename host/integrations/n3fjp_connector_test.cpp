/*
 * Runs the real connector against a loopback peer scripted by each test, and checks the events,
 * statuses and redials that come out of an appRuntime. The connector works in the background, so
 * results are polled with eventually instead of being read once. Timings are set per test: long
 * waits freeze a status for inspection, short ones let several sessions follow each other quickly.
 */
#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "integrations/logger_control.hpp"
#include "integrations/n3fjp_connector.hpp"
#include "integrations/n3fjp_protocol.hpp"
#include "server/app_runtime.hpp"
#include "support/full_backlog_listener.hpp"
#include "support/runtime_probe.hpp"
#include "support/wait.hpp"

namespace lumivar {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using std::chrono::milliseconds;
using testing::eventsOf;
using testing::eventually;
using testing::statusOf;

// An N3FJP stand-in written from the API's framing: the test decides, connection by connection, what
// the peer sends and when it goes quiet or hangs up. Every wait has a deadline.
class n3fjpPeer {
 public:
  // Non-blocking, so that accept can poll until its deadline; a blocking accept would hang the
  // test when the connector never dials.
  n3fjpPeer() { acceptor_.non_blocking(true); }
  int port() const { return acceptor_.local_endpoint().port(); }

  std::unique_ptr<tcp::socket> accept(milliseconds limit = std::chrono::seconds(20)) {
    auto sock = std::make_unique<tcp::socket>(io_);
    bool ok = eventually(
        [&] {
          boost::system::error_code ec;
          acceptor_.accept(*sock, ec);
          return !ec;
        },
        limit);
    // Null means the deadline passed without a connection, which callers must assert before using
    // the socket.
    return ok ? std::move(sock) : nullptr;
  }

  // Asks for no more than the bytes still missing, so anything after them stays in the socket. On
  // an error, a hang-up or the deadline the result is shorter than n, and the caller's comparison
  // shows it.
  static std::string readExactly(tcp::socket& s, size_t n) {
    s.non_blocking(true);
    std::string got;
    eventually([&] {
      char buf[4096];
      boost::system::error_code ec;
      size_t k = s.read_some(asio::buffer(buf, std::min(sizeof buf, n - got.size())), ec);
      got.append(buf, ec ? 0 : k);
      return got.size() >= n || (ec && ec != asio::error::would_block);
    });
    return got;
  }

  // Goes back to blocking mode because readExactly leaves the socket non-blocking, where a large
  // write could stop with would_block once the send buffer is full.
  static void send(tcp::socket& s, const std::string& bytes) {
    s.non_blocking(false);
    asio::write(s, asio::buffer(bytes));
  }

 private:
  asio::io_context io_;
  // Port 0 lets the system pick a free port, so tests do not collide. Declared after io_, which it
  // is built from.
  tcp::acceptor acceptor_{io_, tcp::endpoint(asio::ip::address_v4::loopback(), 0)};
};

moduleConfig n3fjpModule(int port) {
  moduleConfig m;
  m.Enabled = true;
  // The blanks are deliberate: the address has to be trimmed before the dial, and the
  // refused-connection text further down shows it without them.
  m.Address = " 127.0.0.1 ";
  m.Port = port;
  return m;
}

// One wait serves for both retry and redial, so a test need not care which kind of ending it
// provokes. Silence drops to 300 ms to make a quiet peer count as lost soon.
n3fjpTimings quick(milliseconds afterFailure) {
  n3fjpTimings t;
  t.retry = afterFailure;
  t.redial = afterFailure;
  t.silence = milliseconds(300);
  return t;
}

// READRESPONSE is left open, as N3FJP does, and the call is in lower case so the test can tell the
// event's text from the contact table's.
const std::string kCall = "<CMD><READRESPONSE><CONTROL>TXTENTRYCALL</CONTROL><VALUE>k1abc</VALUE></CMD>";
const std::string kBMF = "<CMD><READBMFRESPONSE><BAND>20</BAND><MODE>SSB</MODE></CMD>";

TEST(N3FJPConnector, GreetsThenTurnsSplitAndMergedBlocksIntoEvents) {
  n3fjpPeer peer;
  appRuntime rt("integration", defaultConfig(), "");
  n3fjpTimings t;  // the product's waits: nothing here depends on them
  ASSERT_TRUE(startN3FJP(rt, n3fjpModule(peer.port()), t));
  auto s = peer.accept();
  ASSERT_TRUE(s);
  EXPECT_EQ(n3fjpPeer::readExactly(*s, n3fjpGreeting().size()), n3fjpGreeting());
  EXPECT_TRUE(eventually([&] { return statusOf(rt, "n3fjp") == "connected"; }));

  // The cut falls inside the end tag: the first send stops after "</" and the second begins with
  // "CMD>". The second also carries a whole band block and the start of a third, so exactly two
  // events are due.
  n3fjpPeer::send(*s, kCall.substr(0, kCall.size() - 4));
  n3fjpPeer::send(*s, kCall.substr(kCall.size() - 4) + "\r\n" + kBMF + "\r\n<CMD><READRESPONSE><CONTROL>TXTENTRYGRID");
  ASSERT_TRUE(eventually([&] { return eventsOf(rt, "n3fjp").size() == 2; }));
  auto events = eventsOf(rt, "n3fjp");
  EXPECT_EQ(events[0].type, "readresponse");
  EXPECT_EQ(events[0].raw, kCall);
  EXPECT_EQ(events[0].data["txtentrycall"], "k1abc");
  EXPECT_EQ(events[1].type, "readbmfresponse");
  EXPECT_EQ(events[1].data["band"], "20");

  // An empty field read back is null: it never erases the call the contact table holds.
  n3fjpPeer::send(*s, "</CONTROL></CMD>");
  ASSERT_TRUE(eventually([&] { return eventsOf(rt, "n3fjp").size() == 3; }));
  EXPECT_TRUE(eventsOf(rt, "n3fjp")[2].data["txtentrygrid"].is_null());
  {
    // The connector's thread may update the table, so it is read under its mutex. The call is
    // upper case here while the event kept "k1abc", and the null grid added no key.
    std::lock_guard lock(rt.loggerMu);
    EXPECT_EQ(rt.loggerLastContact["n3fjp"]["callsign"], "K1ABC");
    EXPECT_EQ(rt.loggerLastContact["n3fjp"]["band"], "20");
    EXPECT_FALSE(rt.loggerLastContact["n3fjp"].contains("grid"));
  }
  stopLogger(rt, "n3fjp");
  EXPECT_EQ(statusOf(rt, "n3fjp"), "stopped");
}

TEST(N3FJPConnector, EachBrokenSessionEndsInAStatusText) {
  n3fjpPeer peer;
  appRuntime rt("integration", defaultConfig(), "");
  // Long waits after a failure hold each status on screen for the check; the next test redials.
  const n3fjpTimings hold = quick(std::chrono::minutes(5));
  struct Case {
    const char* what;
    std::function<void(tcp::socket&)> peerDoes;
    std::string status;
  };
  const Case cases[] = {
      {"peer hangs up", [](tcp::socket& s) { s.close(); }, "disconnected"},
      {"peer goes quiet", [](tcp::socket&) {}, "disconnected"},
      {"64 KiB without </CMD>", [](tcp::socket& s) { n3fjpPeer::send(s, std::string(64 << 10, 'x')); },
       "failed: N3FJP sent 64 KiB without </CMD>"},
  };
  // Each start replaces the connector still sitting in its five-minute wait, so every case gets a
  // fresh connection on the same peer.
  for (const auto& c : cases) {
    ASSERT_TRUE(startN3FJP(rt, n3fjpModule(peer.port()), hold));
    auto s = peer.accept();
    ASSERT_TRUE(s) << c.what;
    // Taking the greeting first means the case ends the session in its read loop, not in the
    // greeting write.
    n3fjpPeer::readExactly(*s, n3fjpGreeting().size());
    c.peerDoes(*s);
    EXPECT_TRUE(eventually([&] { return statusOf(rt, "n3fjp") == c.status; }))
        << c.what << ": " << statusOf(rt, "n3fjp");
  }
  // Nobody listening: the dial's own error.
  int closedPort = peer.port();
  {
    // Borrows a port the system just found free; leaving the scope closes it, so the dial is
    // refused at once instead of timing out.
    n3fjpPeer other;
    closedPort = other.port();
  }
  ASSERT_TRUE(startN3FJP(rt, n3fjpModule(closedPort), hold));
  std::string refused = "failed: connect 127.0.0.1:" + std::to_string(closedPort) + ": Connection refused";
  EXPECT_TRUE(eventually([&] { return statusOf(rt, "n3fjp") == refused; })) << statusOf(rt, "n3fjp");
  rt.closeAll();
}

TEST(N3FJPConnector, RedialsAfterEveryKindOfLostSession) {
  n3fjpPeer peer;
  appRuntime rt("integration", defaultConfig(), "");
  ASSERT_TRUE(startN3FJP(rt, n3fjpModule(peer.port()), quick(milliseconds(20))));
  auto first = peer.accept();
  ASSERT_TRUE(first);
  first->close();
  auto quiet = peer.accept();  // redialled after the hang-up; says nothing until the silence limit
  ASSERT_TRUE(quiet);
  auto flooded = peer.accept();  // redialled after the silence
  ASSERT_TRUE(flooded);
  n3fjpPeer::readExactly(*flooded, n3fjpGreeting().size());
  // 70000 bytes exceed the 65536 allowed without an end tag, so this session ends as given up
  // rather than lost.
  n3fjpPeer::send(*flooded, std::string(70000, 'x'));
  auto last = peer.accept();  // redialled after giving up on the flood
  ASSERT_TRUE(last);
  n3fjpPeer::readExactly(*last, n3fjpGreeting().size());
  n3fjpPeer::send(*last, kBMF);
  EXPECT_TRUE(eventually([&] { return eventsOf(rt, "n3fjp").size() == 1; }));
  rt.closeAll();
}

TEST(N3FJPConnector, ShutdownMidConnectEndsAtOnce) {
  testing::fullBacklogListener target;
  if (!target.hangs()) GTEST_SKIP() << "this system completes every handshake; no connect can be held open";
  appRuntime rt("integration", defaultConfig(), "");
  n3fjpTimings t;
  t.dial = std::chrono::minutes(5);
  ASSERT_TRUE(startN3FJP(rt, n3fjpModule(target.port()), t));
  // Waits for the status set just before the dial, so that the shutdown meets a connect in
  // progress.
  ASSERT_TRUE(eventually([&] { return statusOf(rt, "n3fjp") == "connecting"; }));
  auto began = std::chrono::steady_clock::now();
  rt.closeAll();
  // The dial alone may take five minutes, so finishing within three seconds is possible only if
  // closing interrupts it.
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(3));
}

}  // namespace
}  // namespace lumivar
