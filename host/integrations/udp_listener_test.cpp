/*
 * Runs the UDP listeners against real loopback sockets: a local sender's datagrams reach an
 * appRuntime, and the tests read back its events, statuses and sockets. Listeners receive on
 * threads of their own, so the helpers take the runtime's locks, and whatever depends on a
 * datagram is polled rather than checked once. Listener ports are found at run time, which keeps
 * the tests off fixed port numbers.
 */
#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <chrono>
#include <mutex>
#include <shared_mutex>
#include <thread>

#include "integrations/logger_control.hpp"
#include "integrations/udp_socket.hpp"
#include "server/app_runtime.hpp"
#include "server/server_endpoints.hpp"
#include "support/wsjtx_encoder.hpp"

namespace lumivar {
namespace {

namespace asio = boost::asio;
using asio::ip::udp;
using nlohmann::json;

// Waits (generously) until `ok` holds; tests never assume how fast a datagram travels.
template <class F>
bool eventually(F ok) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    if (ok()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // A last look after the deadline, so a condition that came true during the final sleep still
  // counts.
  return ok();
}

moduleConfig udpModule(int64_t port, const std::string& address = "") {
  moduleConfig m;
  m.Enabled = true;
  m.Address = address;
  m.Port = port;
  return m;
}

std::string statusOf(appRuntime& rt, const std::string& key) {
  std::lock_guard lock(rt.loggerMu);
  // count() comes first because operator[] would add an entry for an unknown key.
  return rt.loggerStatus.count(key) ? rt.loggerStatus[key] : "";
}

size_t eventCount(appRuntime& rt) {
  // Reader threads add events while the test looks, hence the lock; a shared one is enough for
  // reading.
  std::shared_lock lock(rt.mu);
  return rt.events.size();
}

// Binds to a port of its own at construction, so a test can compare the sender recorded in an
// event with port().
struct sender {
  asio::io_context io;
  udp::socket sock{io, udp::endpoint(asio::ip::address_v4::loopback(), 0)};
  void send(const std::string& bytes, int port) {
    sock.send_to(asio::buffer(bytes),
                 udp::endpoint(asio::ip::address_v4::loopback(), static_cast<unsigned short>(port)));
  }
  int port() { return sock.local_endpoint().port(); }
};

int boundPort(appRuntime& rt, const std::string& key) {
  std::lock_guard lock(rt.loggerMu);
  // For an unknown key operator[] adds an empty entry and the cast gives null, so the result is 0.
  // Because of that entry, do not call this before asserting that listenerNames is empty.
  auto sock = std::dynamic_pointer_cast<udpSocket>(rt.listenerNames[key]);
  return sock ? sock->port() : 0;
}

// A free port for a module: bind port 0 once to learn one.
int freeUDPPort() {
  asio::io_context io;
  udp::socket s(io, udp::endpoint(asio::ip::address_v4::loopback(), 0));
  return s.local_endpoint().port();
}

TEST(UDPListener, DatagramBecomesAnEventWithItsSender) {
  appRuntime rt("integration", defaultConfig(), "");
  int port = freeUDPPort();
  ASSERT_TRUE(startNamedUDP(rt, "wsjtx", udpModule(port)));
  EXPECT_EQ(statusOf(rt, "wsjtx"), "listening");
  sender tx;
  tx.send(lumivar::testing::encodeStatus({}).bytes(), port);
  ASSERT_TRUE(eventually([&] { return eventCount(rt) == 1; }));
  // Waited for separately: the status sits under another mutex than the events, so seeing the
  // event does not prove that the status has changed.
  ASSERT_TRUE(eventually([&] { return statusOf(rt, "wsjtx") == "receiving"; }));
  auto s = statusSnapshot(rt);
  auto e = s["events"][0];
  EXPECT_EQ(e["source"], "wsjtx");
  EXPECT_EQ(e["type"], "status");
  EXPECT_EQ(e["data"]["remote"], "127.0.0.1:" + std::to_string(tx.port()));
  EXPECT_FALSE(e.contains("raw"));
  EXPECT_EQ(s["logger_contacts"]["wsjtx"]["callsign"], "JA1XYZ");
  EXPECT_EQ(s["logger_contacts"]["wsjtx"]["frequency"], 14.074);

  // Text protocols keep the datagram, trimmed and valid UTF-8, as raw.
  int genericPort = freeUDPPort();
  // Blanks around the address must not keep the listener from starting.
  ASSERT_TRUE(startNamedUDP(rt, "generic_udp", udpModule(genericPort, " 127.0.0.1 ")));
  tx.send("  call=K1ABC;grid=FN42\xFF\n", genericPort);
  ASSERT_TRUE(eventually([&] { return eventCount(rt) == 2; }));
  // Index 1 is the second datagram, as events are listed oldest first. Its invalid byte FF comes
  // back as the three bytes of U+FFFD.
  e = statusSnapshot(rt)["events"][1];
  EXPECT_EQ(e["type"], "packet");
  EXPECT_EQ(e["raw"], "call=K1ABC;grid=FN42\xEF\xBF\xBD");
  EXPECT_EQ(e["data"]["call"], "K1ABC");

  rt.closeAll();
  // The listener's thread has ended and its port is free again.
  asio::io_context io;
  udp::socket again(io);
  again.open(udp::v4());
  boost::system::error_code ec;
  // Bound without address reuse, so this fails if the listener's socket is still open.
  again.bind(udp::endpoint(asio::ip::address_v4::loopback(), static_cast<unsigned short>(port)), ec);
  EXPECT_FALSE(ec) << ec.message();
}

TEST(UDPListener, PortsAddressesAndExclusiveUnicast) {
  appRuntime rt("integration", defaultConfig(), "");
  for (int64_t bad : {0, 70000, -1})
    EXPECT_EQ(startNamedUDP(rt, "wsjtx", udpModule(bad)).message(), "invalid UDP port");
  EXPECT_EQ(udpListenAddress("::1", 2237), "[::1]:2237");
  EXPECT_EQ(udpListenAddress("127.0.0.1", 65535), "127.0.0.1:65535");
  EXPECT_TRUE(isMulticastGroup("239.255.0.1"));
  EXPECT_TRUE(isMulticastGroup("224.0.0.1"));
  EXPECT_FALSE(isMulticastGroup("127.0.0.1"));
  EXPECT_FALSE(isMulticastGroup("240.0.0.1"));

  // A unicast port stays with its first owner: the second bind fails with the system's text, and the
  // failure names the key while the other listeners still start. The holder allows address reuse, as
  // another program may: only a listener that asked for it too would share the port.
  int port = freeUDPPort();
  asio::io_context io;
  udp::socket other(io);
  other.open(udp::v4());
  other.set_option(asio::socket_base::reuse_address(true));
  other.bind(udp::endpoint(asio::ip::address_v4::loopback(), static_cast<unsigned short>(port)));
  appConfig cfg = defaultConfig();
  cfg.Modules["wsjtx"] = udpModule(port);
  cfg.Modules["n1mm"] = udpModule(freeUDPPort());
  cfg.LoggerAutoStart = false;
  appRuntime rt2("integration", cfg, "");
  auto st = startConfiguredListeners(rt2);
  // Searched for rather than compared whole, so the check holds even if the message carries more
  // text around it.
  EXPECT_NE(st.message().find("wsjtx: bind 127.0.0.1:" + std::to_string(port) + ": Address already in use"),
            std::string::npos)
      << st.message();
  EXPECT_EQ(statusOf(rt2, "n1mm"), "listening");
  EXPECT_EQ(statusOf(rt2, "wsjtx"), "stopped");
  rt2.closeAll();

  // Two of our own listeners set to one unicast port: one of them gets it, the other says so.
  appConfig same = defaultConfig();
  int shared = freeUDPPort();
  same.Modules["wsjtx"] = udpModule(shared);
  same.Modules["gridtracker"] = udpModule(shared);
  same.LoggerAutoStart = false;
  appRuntime rt3("integration", same, "");
  auto both = startConfiguredListeners(rt3);
  EXPECT_NE(both.message().find("bind 127.0.0.1:" + std::to_string(shared) + ": Address already in use"),
            std::string::npos)
      << both.message();
  // Does not assume which listener starts first. If wsjtx got the port both sides are true, and if
  // gridtracker got it both are false; two listening or two stopped would make the sides differ.
  EXPECT_EQ(statusOf(rt3, "wsjtx") == "listening", statusOf(rt3, "gridtracker") == "stopped");
  EXPECT_NE(statusOf(rt3, "wsjtx"), statusOf(rt3, "gridtracker"));
  rt3.closeAll();
}

TEST(UDPListener, RestartRebindsAndSafeModeStartsNothing) {
  appConfig cfg = defaultConfig();
  int port = freeUDPPort();
  cfg.Modules["gridtracker"] = udpModule(port);
  appRuntime rt("integration", cfg, "");
  ASSERT_TRUE(startConfiguredListeners(rt));
  // Asks the socket itself for its port, so this shows a real bind and not just the configured
  // number.
  EXPECT_EQ(boundPort(rt, "gridtracker"), port);
  // A restart closes the socket before binding the same port again.
  ASSERT_TRUE(restartLoggerConnectors(rt));
  EXPECT_EQ(boundPort(rt, "gridtracker"), port);
  EXPECT_EQ(statusOf(rt, "gridtracker"), "listening");
  EXPECT_EQ(statusOf(rt, "n3fjp"), "stopped");
  sender tx;
  // A datagram after the restart shows that the new socket is being read as well as bound.
  tx.send(lumivar::testing::encodeDecode("CQ DL1ABC JO62").bytes(), port);
  ASSERT_TRUE(eventually([&] { return eventCount(rt) == 1; }));
  EXPECT_EQ(statusSnapshot(rt)["events"][0]["type"], "decode");
  stopLogger(rt, "gridtracker");
  EXPECT_EQ(statusOf(rt, "gridtracker"), "stopped");
  // 0 fits both a removed entry and a closed socket, whose port() also gives 0.
  EXPECT_EQ(boundPort(rt, "gridtracker"), 0);
  rt.closeAll();

  // The same configuration, with only the mode changed: starting must report success and yet leave
  // no listener behind.
  appRuntime safe("safe", cfg, "");
  ASSERT_TRUE(startConfiguredListeners(safe));
  std::lock_guard lock(safe.loggerMu);
  EXPECT_TRUE(safe.listenerNames.empty());
}

TEST(UDPListener, ApplyRestartsOnlyWhatChanged) {
  appConfig before = defaultConfig();
  before.Modules["wsjtx"] = udpModule(freeUDPPort());
  before.Modules["n1mm"] = udpModule(freeUDPPort());
  appRuntime rt("integration", before, "");
  ASSERT_TRUE(startConfiguredListeners(rt));
  // Holding the pointer keeps the first socket object alive, so a replacement cannot be allocated
  // at the same address and pass the comparison by chance.
  std::shared_ptr<Closable> wsjtxSocket;
  {
    std::lock_guard lock(rt.loggerMu);
    wsjtxSocket = rt.listenerNames["wsjtx"];
  }
  // n1mm moves to another port, generic UDP is switched on, WSJT-X is untouched.
  appConfig after = before;
  int moved = freeUDPPort();
  after.Modules["n1mm"].Port = moved;
  after.Modules["generic_udp"] = udpModule(freeUDPPort());
  {
    std::unique_lock lock(rt.mu);
    // The new configuration is put in place before the changes are applied, and the lock is
    // released before that call.
    rt.cfg = after;
  }
  ASSERT_TRUE(applyLoggerChanges(rt, before, after));
  {
    std::lock_guard lock(rt.loggerMu);
    EXPECT_EQ(rt.listenerNames["wsjtx"], wsjtxSocket) << "an unchanged listener keeps its socket";
  }
  EXPECT_EQ(boundPort(rt, "n1mm"), moved);
  EXPECT_EQ(statusOf(rt, "generic_udp"), "listening");

  // Switching a module off stops only it; a failed bind is reported and the others still run.
  appConfig third = after;
  third.Modules["generic_udp"].Enabled = false;
  // The port is out of range, so this start must fail while n1mm and wsjtx, unchanged from
  // `after`, keep running.
  third.Modules["gridtracker"] = udpModule(70000);
  {
    std::unique_lock lock(rt.mu);
    rt.cfg = third;
  }
  // The key stands in front of the text here; startNamedUDP alone returns just "invalid UDP port".
  EXPECT_EQ(applyLoggerChanges(rt, after, third).message(), "gridtracker: invalid UDP port");
  EXPECT_EQ(statusOf(rt, "generic_udp"), "stopped");
  EXPECT_EQ(boundPort(rt, "n1mm"), moved);
  // Taken last because boundPort and statusOf lock the same mutex.
  std::lock_guard lock(rt.loggerMu);
  EXPECT_EQ(rt.listenerNames["wsjtx"], wsjtxSocket);
}

TEST(UDPListener, SelectedLoggerWithoutAConnectorSaysSo) {
  appConfig cfg = defaultConfig();
  // Blanks and capitals are part of the test: the error below must name the logger as "fldigi".
  cfg.ActiveLogger = " FLDigi ";
  cfg.Modules["fldigi"].Enabled = true;
  appRuntime rt("integration", cfg, "");
  EXPECT_EQ(startConfiguredListeners(rt).message(), "logger: no fldigi connector in this build");
  registerLoggerConnector("fldigi", [](appRuntime& r, const moduleConfig& m) {
    setLoggerStatus(r, "fldigi", "connecting " + std::to_string(m.Port));
    return Status{};
  });
  EXPECT_TRUE(restartLoggerConnectors(rt));
  // The test sets no port, so 7362 is the default configuration's value, handed to the connector
  // through its moduleConfig.
  EXPECT_EQ(statusOf(rt, "fldigi"), "connecting 7362");
  // Removes the test connector again, so the next runtime starts without it.
  registerLoggerConnector("fldigi", nullptr);
  cfg.Modules["fldigi"].Enabled = false;
  appRuntime off("integration", cfg, "");
  EXPECT_TRUE(startConfiguredListeners(off));
  // A selected logger whose module is switched off is no error, even without a connector, and
  // reads "disabled" rather than "stopped".
  EXPECT_EQ(statusOf(off, "fldigi"), "disabled");
}

}  // namespace
}  // namespace lumivar
