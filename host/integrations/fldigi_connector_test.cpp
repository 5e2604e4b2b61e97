#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>

#include "integrations/fldigi_connector.hpp"
#include "integrations/logger_control.hpp"
#include "integrations/xmlrpc.hpp"
#include "server/app_runtime.hpp"
#include "support/hanging_listener.hpp"
#include "support/runtime_probe.hpp"
#include "support/wait.hpp"
#include "support/xmlrpc_stand_in.hpp"

namespace lumivar {
namespace {

using testing::eventsOf;
using testing::eventually;
using testing::statusOf;
using testing::xmlRPCStandIn;

// FLDigi's answers as the real program gives them: untyped texts, the rig frequency as a double.
struct fldigiState {
  std::mutex mu;
  std::map<std::string, std::string> fields{{"log.get_call", "K1ABC"},
                                            {"log.get_locator", "FN42"},
                                            {"log.get_band", "20m"},
                                            {"log.get_frequency", "14071.500"},
                                            {"modem.get_name", "BPSK31"}};
  std::atomic<int> status{200};

  // A status other than 200 answers every method alike, so a cycle fails at its first call. A
  // method missing from fields gives an empty text, which the connector still stores under its
  // key.
  xmlRPCStandIn::Reply answer(const std::string& method) {
    if (status != 200) return {status, "<html>busy</html>"};
    if (method == "main.get_frequency") return {200, xmlRPCStandIn::textReply("<double>14070000.000000</double>")};
    std::lock_guard lock(mu);
    auto it = fields.find(method);
    return {200, xmlRPCStandIn::textReply(it == fields.end() ? "" : it->second)};
  }
};

moduleConfig fldigiModule(int port) {
  moduleConfig m;
  m.Enabled = true;
  m.Address = "127.0.0.1";
  m.Port = port;
  m.PollMS = 500;
  return m;
}

TEST(FLDigiConnector, ReportsOnlyWhatChanged) {
  fldigiState fl;
  xmlRPCStandIn standIn([&](const std::string& method, const std::string&) { return fl.answer(method); });
  appRuntime rt("integration", defaultConfig(), "");
  ASSERT_TRUE(startFLDigi(rt, fldigiModule(standIn.port())));
  ASSERT_TRUE(eventually([&] { return eventsOf(rt, "fldigi").size() == 1; }));
  EXPECT_EQ(statusOf(rt, "fldigi"), "connected");
  auto first = eventsOf(rt, "fldigi")[0];
  EXPECT_EQ(first.type, "contact");
  EXPECT_EQ(first.data["call"], "K1ABC");
  EXPECT_EQ(first.data["locator"], "FN42");
  EXPECT_EQ(first.data["modem_name"], "BPSK31");
  EXPECT_EQ(first.data["frequency"], 14070000.0);  // the rig's frequency, polled last, wins
  // Fourteen methods are polled but two write frequency, leaving 13 keys; those answered with an
  // empty text count too.
  EXPECT_EQ(first.data.size(), 13u);

  // Two more whole cycles with nothing changed add nothing.
  size_t cycles = standIn.calls("main.get_frequency");
  // main.get_frequency ends a cycle, so its second further call shows that the cycle before it was
  // already compared with the last event.
  ASSERT_TRUE(eventually([&] { return standIn.calls("main.get_frequency") >= cycles + 2; }));
  EXPECT_EQ(eventsOf(rt, "fldigi").size(), 1u);

  {
    std::lock_guard lock(fl.mu);
    fl.fields["log.get_call"] = "W1AW";
  }
  ASSERT_TRUE(eventually([&] { return eventsOf(rt, "fldigi").size() == 2; }));
  EXPECT_EQ(eventsOf(rt, "fldigi")[1].data["call"], "W1AW");
  {
    std::lock_guard lock(rt.loggerMu);
    EXPECT_EQ(rt.loggerLastContact["fldigi"]["callsign"], "W1AW");
    // The event keeps the rig's hertz, while the contact table holds megahertz: 14070000.0 becomes
    // 14.07.
    EXPECT_EQ(rt.loggerLastContact["fldigi"]["frequency"], 14.07);
  }

  // A failing FLDigi is a status; the connector keeps polling and recovers.
  fl.status = 500;
  EXPECT_TRUE(eventually([&] { return statusOf(rt, "fldigi") == "failed: HTTP 500"; }));
  fl.status = 200;
  EXPECT_TRUE(eventually([&] { return statusOf(rt, "fldigi") == "connected"; }));
  // The values after recovery equal those of the last event, so the failed cycles lead to no third
  // one.
  EXPECT_EQ(eventsOf(rt, "fldigi").size(), 2u);
  rt.closeAll();
}

TEST(FLDigiConnector, AFirstFailingMethodEndsTheCycle) {
  xmlRPCStandIn standIn([](const std::string& method, const std::string&) -> xmlRPCStandIn::Reply {
    if (method == "log.get_name") {
      // The fault arrives with HTTP 200, so it is the reply's content that must end the cycle.
      // log.get_name is third in the polling order and log.get_qth would be next.
      return {200, "<methodResponse><fault><value><struct/></value></fault></methodResponse>"};
    }
    return {200, xmlRPCStandIn::textReply("x")};
  });
  appRuntime rt("integration", defaultConfig(), "");
  ASSERT_TRUE(startFLDigi(rt, fldigiModule(standIn.port())));
  EXPECT_TRUE(eventually([&] { return statusOf(rt, "fldigi") == "failed: XML-RPC fault"; }));
  // Polling is ended first, so that the counts below are final.
  rt.closeAll();
  EXPECT_EQ(standIn.calls("log.get_qth"), 0u);
  EXPECT_TRUE(eventsOf(rt, "fldigi").empty());
}

TEST(FLDigiConnector, ShutdownMidCallEndsWithinTheGracefulStop) {
  // An FLDigi that takes the request and never answers: the call waits on its 15-second limit.
  testing::HangingListener silent;
  appRuntime rt("integration", defaultConfig(), "");
  // The port is the text after the last colon of the base address: one ending in ":40123" gives
  // 40123.
  int port = std::stoi(silent.base().substr(silent.base().rfind(':') + 1));
  ASSERT_TRUE(startFLDigi(rt, fldigiModule(port)));
  // Closing before the connection is accepted would not exercise a call in progress.
  ASSERT_TRUE(eventually([&] { return silent.accepted() == 1; }));
  auto began = std::chrono::steady_clock::now();
  rt.closeAll();
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(3));
  EXPECT_EQ(statusOf(rt, "fldigi"), "stopped") << "a cancelled call is no failure";
}

TEST(XMLRPCCall, StatusSizeCapAndCancel) {
  std::atomic<int> status{200};
  // The text alone is as long as the cap, so the XML around it takes the reply over the limit.
  std::string big = xmlRPCStandIn::textReply(std::string(kXMLRPCReplyCap, 'a'));
  xmlRPCStandIn standIn([&](const std::string& method, const std::string&) -> xmlRPCStandIn::Reply {
    if (method == "big") return {200, big};
    return {status, xmlRPCStandIn::textReply("fldigi 4.1.23")};
  });
  auto client = newIntegrationHTTPClient();
  FetchControl none;
  EXPECT_EQ(*xmlRPCCall(*client, none, standIn.url(), "fldigi.name_version"), "fldigi 4.1.23");
  EXPECT_EQ(xmlRPCCall(*client, none, standIn.url(), "big").message(), "XML-RPC reply larger than 1 MiB");
  status = 404;
  EXPECT_EQ(xmlRPCCall(*client, none, standIn.url(), "fldigi.name_version").message(), "HTTP 404");
  FetchControl cancelled;
  cancelled.cancelled = [] { return true; };
  EXPECT_EQ(xmlRPCCall(*client, cancelled, standIn.url(), "fldigi.name_version").message(), "request cancelled");
}

}  // namespace
}  // namespace lumivar
