#include <gtest/gtest.h>
#include <sys/stat.h>  // mkfifo: the test offers a FIFO as the ADIF file

#include <boost/asio.hpp>
#include <filesystem>
#include <fstream>
#include <string>

#include "config/config_file.hpp"
#include "integrations/logger_connectors.hpp"
#include "integrations/logger_control.hpp"
#include "integrations/logger_endpoints.hpp"
#include "server/app_runtime.hpp"
#include "support/runtime_probe.hpp"
#include "support/temp_home.hpp"
#include "support/wait.hpp"
#include "support/xmlrpc_stand_in.hpp"

namespace lumivar {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using nlohmann::json;
using testing::eventually;
using testing::statusOf;
using testing::xmlRPCStandIn;

HttpRequest post(const json& body) {
  HttpRequest req;
  req.method = "POST";
  req.setHeader("Content-Type", "application/json");
  req.body = body.dump();
  return req;
}

struct answer {
  int status;
  std::string body;
  // Parsing without exceptions: a plain-text error body gives a discarded value, so a failed
  // request shows up as a failed expectation and not as a throw.
  json value() const { return json::parse(body, nullptr, false); }
};

// No HTTP server takes part: the handler fills a local response, whose status and content are
// copied out before it goes away.
template <class Handler>
answer call(Handler handler, appRuntime& rt, const HttpRequest& req) {
  HttpResponse res;
  handler(rt, req, res);
  return {res.status, std::string(res.content())};
}

// A TCP listener standing in for N3FJP's API server: it records what each connection sent.
class n3fjpListener {
 public:
  // Non-blocking, so the accept in nextConnectionText can be retried by eventually and give up,
  // where a blocking one would hang the test if nobody connects.
  n3fjpListener() { acceptor_.non_blocking(true); }
  int port() const { return acceptor_.local_endpoint().port(); }
  /** Everything the next connection sent until it closed (or the greeting, when it stays open). */
  std::string nextConnectionText(size_t atLeast = 1) {
    tcp::socket s(io_);
    if (!eventually([&] {
          boost::system::error_code ec;
          acceptor_.accept(s, ec);
          return !ec;
        })) {
      return "";
    }
    s.non_blocking(true);
    std::string got;
    eventually([&] {
      char buf[4096];
      boost::system::error_code ec;
      size_t n = s.read_some(asio::buffer(buf), ec);
      if (!ec) got.append(buf, n);
      // Reading ends at the peer's close, at a trailing newline, or at 100000 bytes with the
      // default argument. The newline case is needed for a connector that greets and then keeps
      // its connection open.
      return ec == asio::error::eof || got.size() >= atLeast * 100000 || (!got.empty() && got.back() == '\n');
    });
    return got;
  }

 private:
  asio::io_context io_;
  // Port 0 lets the system pick a free port, which port() then reports. io_ has to be declared
  // first, since the acceptor is built on it.
  tcp::acceptor acceptor_{io_, tcp::endpoint(asio::ip::address_v4::loopback(), 0)};
};

// Members are built in declaration order, so home is in place before configPath reads TMPDIR, and
// rt comes last because it needs the path.
class LoggerRoutes : public ::testing::Test {
 protected:
  testing::TempHome home;
  std::string configPath = std::string(std::getenv("TMPDIR")) + "/integration-config.json";
  appRuntime rt{"integration", defaultConfig(), configPath};
  void SetUp() override { registerLoggerConnectors(); }
  // The runtime is closed while the starters are still registered. Setting them to nullptr
  // afterwards makes the starter table, which is shared by the whole process, behave as if nothing
  // were registered for the next test.
  void TearDown() override {
    rt.closeAll();
    for (const char* key : {"n3fjp", "fldigi", "adif_watch"}) registerLoggerConnector(key, nullptr);
  }
  // Changes the live settings only: nothing is saved and no connector is started, which is enough
  // for the send route.
  void enable(const std::string& key, int port) {
    std::unique_lock lock(rt.mu);
    rt.cfg.Modules[key].Enabled = true;
    rt.cfg.Modules[key].Port = port;
  }
};

TEST_F(LoggerRoutes, ConfigRefusesWhatItMustAndSavesTheRest) {
  struct Case {
    std::string body;
    int status;
    std::string text;
  };
  // The first three bodies fail while being decoded and the others in applyLoggerConfig. The
  // spaced address shows that the all-interface check works on trimmed text, and "[::]" that it
  // covers IPv6 and UDP loggers too.
  const Case cases[] = {
      {"not json", 400, "Invalid logger configuration\n"},
      {R"({"active_logger": 5})", 400, "Invalid logger configuration\n"},
      {R"({"active_logger": "n3fjp", "module": {"port": "1100"}})", 400, "Invalid logger configuration\n"},
      {R"({"active_logger": "notalogger"})", 400, "Unsupported logger\n"},
      {R"({"active_logger": "n3fjp", "module": {"address": "0.0.0.0"}})", 400, "All-interface binding is refused\n"},
      {R"({"active_logger": "n3fjp", "module": {"address": " 0.0.0.0 "}})", 400, "All-interface binding is refused\n"},
      {R"({"active_logger": "wsjtx", "module": {"address": "[::]"}})", 400, "All-interface binding is refused\n"},
  };
  for (const auto& c : cases) {
    HttpRequest req = post(json::object());
    req.body = c.body;
    auto a = call(handleLoggerConfig, rt, req);
    EXPECT_EQ(a.status, c.status) << c.body;
    EXPECT_EQ(a.body, c.text) << c.body;
  }
  // None of the refused requests may have written the settings file.
  EXPECT_FALSE(std::filesystem::exists(configPath));

  json module = {{"enabled", false}, {"address", "127.0.0.2"}, {"port", 1234}, {"protocol", "tcp"}};
  // " N3FJP " has to come back as "n3fjp". With auto-start off and the module disabled, the save
  // is tested without any connection attempt.
  auto a =
      call(handleLoggerConfig, rt, post({{"active_logger", " N3FJP "}, {"auto_start", false}, {"module", module}}));
  ASSERT_EQ(a.status, 200) << a.body;
  EXPECT_EQ(a.value(),
            json({{"ok", true}, {"active_logger", "n3fjp"}, {"message", "Logger settings saved and applied."}}));
  LoadedConfig saved = readConfigFile(configPath);
  EXPECT_EQ(saved.cfg.ActiveLogger, "n3fjp");
  EXPECT_FALSE(saved.cfg.LoggerAutoStart);
  EXPECT_EQ(saved.cfg.Modules["n3fjp"].Address, "127.0.0.2");
  EXPECT_EQ(saved.cfg.Modules["n3fjp"].Port, 1234);

  // Manual keeps every module as it was.
  a = call(handleLoggerConfig, rt, post({{"active_logger", ""}, {"auto_start", true}, {"module", {{"port", 9}}}}));
  ASSERT_EQ(a.status, 200) << a.body;
  EXPECT_EQ(readConfigFile(configPath).cfg.Modules["n3fjp"].Port, 1234);

  HttpRequest get;
  get.method = "GET";
  auto g = call(handleLoggerConfig, rt, get).value();
  EXPECT_EQ(g["active_logger"], "manual");
  EXPECT_EQ(g["auto_start"], true);
  EXPECT_EQ(g["modules"]["n3fjp"]["address"], "127.0.0.2");
  EXPECT_TRUE(g["status"].is_object());
  EXPECT_TRUE(g["contacts"].is_object());

  HttpRequest del;
  del.method = "DELETE";
  EXPECT_EQ(call(handleLoggerConfig, rt, del).body, "GET or POST required\n");
}

TEST_F(LoggerRoutes, SavingWithAutoStartStartsTheSelectedConnector) {
  n3fjpListener n3fjp;
  json module = {{"enabled", true}, {"address", "127.0.0.1"}, {"port", n3fjp.port()}};
  auto a = call(handleLoggerConfig, rt, post({{"active_logger", "n3fjp"}, {"auto_start", true}, {"module", module}}));
  ASSERT_EQ(a.status, 200) << a.body;
  // A connection arriving at all shows that the save started the connector; the text shows that it
  // greets with the PROGRAM command.
  EXPECT_NE(n3fjp.nextConnectionText().find("<CMD><PROGRAM></CMD>"), std::string::npos);
  EXPECT_TRUE(eventually([&] { return statusOf(rt, "n3fjp") == "connected"; }));

  // The same in Safe Mode starts nothing: every module is off for the run.
  appRuntime safe("safe", rt.cfg, configPath);
  EXPECT_EQ(call(handleLoggerConfig, safe, post({{"active_logger", "n3fjp"}, {"auto_start", true}, {"module", module}}))
                .status,
            200);
  // The save itself still succeeds; "disabled" is what startSelectedLogger stores when
  // moduleEnabled says no, before any starter is looked up.
  EXPECT_EQ(statusOf(safe, "n3fjp"), "disabled");
}

TEST_F(LoggerRoutes, TestReportsEachKind) {
  n3fjpListener n3fjp;
  // Answers whatever method is called with the same text, which the test route has to pass on as
  // "version".
  xmlRPCStandIn fldigi([](const std::string&, const std::string&) -> xmlRPCStandIn::Reply {
    return {200, xmlRPCStandIn::textReply("fldigi 4.1.23")};
  });
  std::string adif = std::string(std::getenv("TMPDIR")) + "/log.adi";
  std::ofstream(adif) << "<CALL:4>W1AW<EOR>";
  std::string fifo = std::string(std::getenv("TMPDIR")) + "/fifo.adi";
  // Opening a FIFO for reading normally blocks until a writer appears, so the route has to
  // recognise it by its file type.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    json body;
    int status;
    json reply;  // the members checked, or the error text
  };
  // The size of 17 is the ADIF text above: 8 characters for the CALL tag, 4 for W1AW and 5 for the
  // EOR tag. The spaces around that path and the upper-case WSJTX check that both are normalized
  // first.
  const Case cases[] = {
      {{{"name", "wsjtx"}, {"module", {{"port", 0}}}}, 400, "Enter a UDP port\n"},
      {{{"name", "WSJTX"}, {"module", {{"port", 2237}}}},
       200,
       {{"message", "UDP settings are valid. The connector becomes Receiving when the logger sends a packet."}}},
      {{{"name", "manual"}}, 200, {{"message", "Manual analysis is ready."}}},
      {{{"name", "n3fjp"}, {"module", {{"port", n3fjp.port()}}}},
       200,
       {{"message", "N3FJP TCP API accepted a connection."}}},
      {{{"name", "fldigi"}, {"module", {{"address", "127.0.0.1"}, {"port", fldigi.port()}}}},
       200,
       {{"message", "FLDigi XML-RPC responded."}, {"version", "fldigi 4.1.23"}}},
      {{{"name", "adif_watch"}, {"module", {{"path", " " + adif + " "}}}},
       200,
       {{"message", "ADIF file is accessible."}, {"size", 17}}},
      {{{"name", "adif_watch"}, {"module", {{"path", fifo}}}}, 502, fifo + " is not a regular file\n"},
      {{{"name", "adif_watch"}, {"module", {{"path", fifo + ".missing"}}}},
       502,
       "stat " + fifo + ".missing: No such file or directory\n"},
      {{{"name", 3}}, 400, "Invalid test request\n"},
  };
  for (const auto& c : cases) {
    auto a = call(handleLoggerTest, rt, post(c.body));
    EXPECT_EQ(a.status, c.status) << c.body.dump() << " " << a.body;
    // Error replies are plain text and compared whole; of a successful reply only the listed
    // members and "ok" are checked.
    if (c.status != 200) {
      EXPECT_EQ(a.body, c.reply.get<std::string>());
      continue;
    }
    for (const auto& [k, v] : c.reply.items()) EXPECT_EQ(a.value()[k], v) << c.body.dump();
    EXPECT_EQ(a.value()["ok"], true);
  }
  // A closed port: the connection error, as a peer failure.
  int closed;
  {
    // The listener is destroyed at the end of the block, which leaves a port number that was valid
    // a moment ago and on which nobody listens any more.
    n3fjpListener gone;
    closed = gone.port();
  }
  auto a = call(handleLoggerTest, rt, post({{"name", "n3fjp"}, {"module", {{"port", closed}}}}));
  EXPECT_EQ(a.status, 502);
  EXPECT_EQ(a.body, "connect 127.0.0.1:" + std::to_string(closed) + ": Connection refused\n");
}

TEST_F(LoggerRoutes, SendWritesEscapedTextBackOnlyToEnabledN3FJPAndFLDigi) {
  n3fjpListener n3fjp;
  xmlRPCStandIn fldigi([](const std::string&, const std::string&) -> xmlRPCStandIn::Reply {
    return {200, xmlRPCStandIn::textReply("")};
  });
  const json body = {{"name", "n3fjp"}, {"call", "K1<A&B>"}, {"grid", "FN42"}};
  // The module has not been enabled yet, so this must be refused before connecting. A stray
  // connection would also show below, because the listener would accept it first and read no
  // command from it.
  auto off = call(handleLoggerSend, rt, post(body));
  EXPECT_EQ(off.status, 403);
  EXPECT_EQ(off.body,
            "N3FJP write-back is off: enable the N3FJP connector in the Log Book and save the logger settings.\n");

  enable("n3fjp", n3fjp.port());
  auto sent = call(handleLoggerSend, rt, post(body));
  EXPECT_EQ(sent.status, 200) << sent.body;
  EXPECT_EQ(sent.value(), json({{"ok", true}}));
  // The listener accepts only now, after the send has returned: the system completed the
  // connection and kept the bytes in the meantime. The call is escaped, CALLTAB follows it before
  // the grid, and one line end closes the whole batch.
  EXPECT_EQ(n3fjp.nextConnectionText(),
            "<CMD><UPDATE><CONTROL>TXTENTRYCALL</CONTROL><VALUE>K1&lt;A&amp;B&gt;</VALUE></CMD>"
            "<CMD><ACTION><VALUE>CALLTAB</VALUE></CMD>"
            "<CMD><UPDATE><CONTROL>TXTENTRYGRID</CONTROL><VALUE>FN42</VALUE></CMD>\r\n");

  enable("fldigi", fldigi.port());
  {
    std::unique_lock lock(rt.mu);
    rt.cfg.Modules["fldigi"].Address = "127.0.0.1";
  }
  // The mixed-case name must still find the "fldigi" module, and the empty grid must lead to a
  // single request.
  sent = call(handleLoggerSend, rt, post({{"name", "FLDigi"}, {"call", "K1<A&B>"}, {"grid", ""}}));
  EXPECT_EQ(sent.status, 200) << sent.body;
  auto bodies = fldigi.bodies();
  ASSERT_EQ(bodies.size(), 1u);  // no grid, no log.set_locator
  EXPECT_NE(bodies[0].find("<methodName>log.set_call</methodName><params><param><value><string>K1&lt;A&amp;B&gt;"),
            std::string::npos)
      << bodies[0];

  // The absent grid is accepted as empty, so the 409 comes from the choice of logger and not from
  // the decoding.
  auto refused = call(handleLoggerSend, rt, post({{"name", "wsjtx"}, {"call", "K1ABC"}}));
  EXPECT_EQ(refused.status, 409);
  EXPECT_EQ(refused.body, "Selected logger does not support safe write-back in this release\n");
  EXPECT_EQ(call(handleLoggerSend, rt, post({{"name", "n3fjp"}, {"call", json::array()}})).body,
            "Invalid send request\n");
  HttpRequest get;
  get.method = "GET";
  EXPECT_EQ(call(handleLoggerSend, rt, get).body, "POST required\n");
}

}  // namespace
}  // namespace lumivar
