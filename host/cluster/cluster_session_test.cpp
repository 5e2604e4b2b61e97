/*
 * Drives the cluster routes and session functions against a local line server that plays the node
 * and records the lines it receives with their arrival times. Login, reading and redialling run on
 * a reader thread, so a connect is answered before its login has gone out; checks on state, events
 * or received lines therefore wait for them first. Tests that go through several rounds close the
 * runtime and make a new one each time, because a live session would answer the next connect with
 * "Already connected".
 */
#include "cluster/cluster_session.hpp"

#include <gtest/gtest.h>

#include <future>

#include "server/server_endpoints.hpp"
#include "support/cluster_test_fixture.hpp"

namespace lumivar {
namespace {

using namespace std::chrono_literals;
using testing::ClusterFixture;
using testing::LineServer;
using testing::waitUntil;

using ClusterSessionTest = ClusterFixture;

const char* kSpot = "DX de W3LPL:     14025.0  JA1ABC       CW 599                         1234Z FN20\r\n";

// Follows one session from connect to its first spot: the supplied settings are tidied, four lines
// go out in order, and what the node sends back becomes events and status.
TEST_F(ClusterSessionTest, LogsInOnTheFixedScheduleThenTurnsLinesIntoEvents) {
  LineServer server;
  auto res = connect(nlohmann::json{{"host", " 127.0.0.1 "},
                                    {"port", server.port()},
                                    {"login_name", " w1aw "},
                                    {"password", "s3cret"},
                                    {"post_login", "set/dxgrid; sh/dx 10"}}
                         .dump());
  ASSERT_EQ(res.status, 200) << res.body;
  // The reply shows the settings as used, with the host trimmed and the login name trimmed and
  // upper-cased. Of the password it tells only that there was one.
  EXPECT_EQ(nlohmann::json::parse(res.body),
            nlohmann::json::parse(R"({"ok":true,"host":"127.0.0.1","port":)" + std::to_string(server.port()) +
                                  R"(,"login_name":"W1AW","tls":false,
                                                                   "password_supplied":true})"));
  // Name, password and the two commands that the semicolon separates make four lines.
  ASSERT_TRUE(server.waitForLines(4));
  auto lines = server.lines();
  EXPECT_EQ(texts(lines), (std::vector<std::string>{"W1AW", "s3cret", "set/dxgrid", "sh/dx 10"}));
  for (const auto& l : lines) EXPECT_TRUE(l.crlf) << l.text;
  // Lower bounds only: the schedule never runs early, however loaded the machine is.
  EXPECT_GE(lines[1].at - lines[0].at, 400ms);
  // The client pauses 600 ms here and 500 ms before the password. Each bound is 100 ms lower,
  // since the times are taken where the lines arrive, not where they are sent.
  EXPECT_GE(lines[2].at - lines[1].at, 500ms);
  ASSERT_TRUE(waitForState("login_sent"));
  EXPECT_TRUE(connected());

  // The greeting does not parse as a spot, so it becomes a console event and leaves the state
  // alone; only the spot line after it moves the state to "operational".
  server.send("Hello W1AW, this is GB7MBC\r\n");
  server.send(kSpot);
  ASSERT_TRUE(waitForState("operational"));
  // handleLine sets the state before it adds the spot event, so seeing "operational" does not yet
  // mean that the event is there.
  ASSERT_TRUE(waitUntil([&] { return events("spot").size() == 1 && events("console").size() == 1; }));
  auto spot = events("spot")[0];
  EXPECT_EQ(spot.data["dx_call"], "JA1ABC");
  EXPECT_EQ(spot.data["band"], "20");
  // The raw text of an event is the line without its CR and LF, hence the two characters less.
  EXPECT_EQ(spot.raw, std::string(kSpot).substr(0, std::strlen(kSpot) - 2));
  EXPECT_EQ(events("console")[0].data, (nlohmann::json{{"line", "Hello W1AW, this is GB7MBC"}}));

  auto status = statusSnapshot(*rt);
  EXPECT_EQ(status["cluster_connected"], true);
  EXPECT_EQ(status["cluster_login_state"], "operational");
  EXPECT_TRUE(status["last_contact"].contains("dxcluster"));
  EXPECT_TRUE(status["last_contact"].contains("internet"));
}

// Checks where each setting comes from when the body is missing or partial, by comparing the lines
// that reach the node.
TEST_F(ClusterSessionTest, SavedSettingsFillWhatTheRequestLeavesOut) {
  struct Case {
    const char* name;
    std::string savedLogin;
    std::string savedPassword;
    std::string savedPostLogin;
    bool savedTLS;
    bool hostAndPortInBody;
    std::vector<std::string> want;
  };
  // In the second case "w1aw " arrives as "w1aw": writing a line trims it, but only a login name
  // from the request is upper-cased.
  const Case cases[] = {
      {"no body, no saved login: the station call", "", "", "", false, false, {"K1ABC"}},
      {"no body: the saved login sent as stored", "w1aw ", "pw", "", false, false, {"w1aw", "pw"}},
      // TLS is off when the body does not ask for it, whatever is saved: a TLS dial here would fail.
      {"host and port only", "N0CALL", "", "sh/dx 5", true, true, {"N0CALL", "sh/dx 5"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LineServer server;
    rt->closeAll();
    rt = makeRuntime(defaultConfig());
    {
      std::unique_lock lock(rt->mu);
      // When the body brings the port, the saved one is set to 1, so the login can reach this
      // server only if the body's port won.
      rt->cfg.DXClusterPort = c.hostAndPortInBody ? 1 : server.port();
      rt->cfg.DXClusterLoginName = c.savedLogin;
      rt->cfg.DXClusterPassword = c.savedPassword;
      rt->cfg.DXClusterPostLogin = c.savedPostLogin;
      rt->cfg.DXClusterUseTLS = c.savedTLS;
    }
    // An empty string counts as no body, so the overrides are skipped altogether and the saved TLS
    // flag is used.
    std::string body = c.hostAndPortInBody ? nlohmann::json{{"host", "127.0.0.1"}, {"port", server.port()}}.dump() : "";
    auto res = connect(body);
    ASSERT_EQ(res.status, 200) << res.body;
    EXPECT_EQ(nlohmann::json::parse(res.body)["tls"], false);
    ASSERT_TRUE(waitForState("login_sent"));
    ASSERT_TRUE(server.waitForLines(c.want.size()));
    EXPECT_EQ(texts(server.lines()), c.want);
  }
}

// Walks through the refusals of the connect route and then proves that none of them got as far as
// a dial.
TEST_F(ClusterSessionTest, RefusesBadRequestsBeforeDialling) {
  LineServer server;
  useServer(server);
  struct Case {
    const char* body;
    int status;
    const char* message;
  };
  // Broken JSON fails in decoding, and a wrong type fails in applyClusterOverrides, whose own text
  // the handler replaces with the general message. Line breaks and port 70000 pass both steps and
  // are caught by validateClusterSettings.
  const Case cases[] = {
      {"{", 400, "Invalid cluster connection settings"},
      {"[1]", 400, "Invalid cluster connection settings"},
      {R"({"port":"7373"})", 400, "Invalid cluster connection settings"},
      {R"({"port":7373.5})", 400, "Invalid cluster connection settings"},
      {R"({"use_tls":"yes"})", 400, "Invalid cluster connection settings"},
      // One setting must never become several lines at the node.
      {R"({"login_name":"K1ABC\r\nsh/dx"})", 400, "Invalid cluster connection settings"},
      {R"({"login_name":"K1ABC\rX"})", 400, "Invalid cluster connection settings"},
      {R"({"password":"pw\nbye"})", 400, "Invalid cluster connection settings"},
      {R"({"password":"pw\r"})", 400, "Invalid cluster connection settings"},
      {R"({"post_login":"sh/dx\rbye"})", 400, "Invalid cluster connection settings"},
      {R"({"port":70000})", 400, "Enter a valid cluster host and port"},
  };
  for (const auto& c : cases) {
    auto res = connect(c.body);
    EXPECT_EQ(res.status, c.status) << c.body;
    EXPECT_EQ(res.body, std::string(c.message) + "\n") << c.body;
  }
  {
    std::unique_lock lock(rt->mu);
    rt->cfg.DXClusterLoginName = "K1ABC\nbye";  // a saved setting is checked the same way
  }
  EXPECT_EQ(connect().status, 400);
  {
    std::unique_lock lock(rt->mu);
    // The bad login name has to go first: validation looks at the texts before the host, so it
    // would hide the message expected here.
    rt->cfg.DXClusterLoginName.clear();
    rt->cfg.DXClusterHost = " ";
  }
  EXPECT_EQ(connect().body, "Enter a valid cluster host and port\n");
  EXPECT_EQ(call(handleClusterConnect, "", "GET").status, 405);
  EXPECT_EQ(call(handleClusterConnect, "", "GET").header("Allow"), "POST");

  // A second runtime has the module switched off, so the handler is called on it directly and the
  // fixture's own runtime stays as it was.
  auto off = makeRuntime(defaultConfig());
  off->cfg.Modules["dxcluster"].Enabled = false;
  HttpRequest req;
  req.method = "POST";
  HttpResponse res;
  handleClusterConnect(*off, req, res);
  EXPECT_EQ(res.status, 403);
  EXPECT_EQ(res.body, "DX cluster module disabled\n");

  // A dial would have shown up in one of two ways: as an accepted connection, or as the state
  // "failed". The state is still that of a runtime that never connected.
  EXPECT_EQ(server.accepted(), 0);
  EXPECT_EQ(state(), "");
}

// A first dial that fails is not retried, because redialling belongs to the reader and no reader
// was started. The state and the error therefore stay until something else changes them.
TEST_F(ClusterSessionTest, DialFailureIsKeptUntilAnExplicitDisconnect) {
  int port = 0;
  {
    // The inner block ends the server before the connect, so nothing listens on its port any more.
    LineServer closed;  // a port that was free a moment ago
    port = closed.port();
  }
  auto res = connect(nlohmann::json{{"host", "127.0.0.1"}, {"port", port}}.dump());
  EXPECT_EQ(res.status, 502);
  EXPECT_NE(res.body.find("Connection refused"), std::string::npos) << res.body;
  EXPECT_EQ(state(), "failed");
  // The reply and the stored error come from the same message; the reply only adds a line end.
  EXPECT_EQ(lastError() + "\n", res.body);
  EXPECT_FALSE(connected());

  // The state is reset by disconnectCluster, the error by the handler after it.
  EXPECT_EQ(disconnect().status, 200);
  EXPECT_EQ(state(), "disconnected");
  EXPECT_EQ(lastError(), "");
}

// The login runs on time alone, so each greeting, including none, must lead to the same login line
// and the same states.
TEST_F(ClusterSessionTest, PromptsAndSilenceNeverHoldUpTheLogin) {
  const std::string greetings[] = {
      "",                                                      // a node that says nothing
      "login: ",                                               // DXSpider-style prompt without a line end
      "\xFF\xFB\x01Please enter your call: ",                  // telnet negotiation before it
      "Welcome to AR-Cluster\r\nPlease enter your call:\r\n",  // prompt on a line of its own
  };
  for (const auto& greeting : greetings) {
    SCOPED_TRACE(greeting);
    LineServer server;
    rt->closeAll();
    rt = makeRuntime(defaultConfig());
    useServer(server);
    server.setGreeting(greeting);
    ASSERT_EQ(connect().status, 200);
    ASSERT_TRUE(server.waitForLines(1));
    EXPECT_EQ(server.lines()[0].text, "K1ABC");
    ASSERT_TRUE(waitForState("login_sent"));
    // The leading line end closes a prompt that was left open, so that the spot starts a line of
    // its own. The byte 0xFC is not valid UTF-8 here and must come out as U+FFFD, the three bytes
    // EF BF BD checked below.
    server.send(std::string("\r\n") + kSpot + "M\xFCller\r\n");
    ASSERT_TRUE(waitForState("operational"));
    ASSERT_TRUE(
        waitUntil([&] { return !events("console").empty() && events("console").back().raw == "M\xEF\xBF\xBDller"; }));
    // The byte 0xFF cannot occur in valid UTF-8, so finding one would mean that telnet negotiation
    // had leaked into the text.
    for (const auto& e : events("console")) {
      EXPECT_EQ(e.raw.find('\xFF'), std::string::npos) << "telnet bytes kept";
    }
  }

  // A node that never reads what it is sent: the short login lines still go out.
  LineServer deaf(std::nullopt, false);
  rt->closeAll();
  rt = makeRuntime(defaultConfig());
  useServer(deaf);
  ASSERT_EQ(connect().status, 200);
  // "login_sent" says that the writes returned, not that the node has read them, so it is reached
  // here too.
  ASSERT_TRUE(waitForState("login_sent"));
  EXPECT_TRUE(connected());
}

// The name goes out at once, then the pause of 500 ms outlasts the deadline of 200 ms, and the
// password is refused before it is written. A failed login ends the session without a redial.
TEST_F(ClusterSessionTest, LoginPastItsDeadlineFails) {
  LineServer server;
  useServer(server);
  // Set before the connect, because the reader works out its deadline as soon as the login begins.
  rt->clusterTiming.loginDeadline = 200ms;  // shorter than the 500 ms before the password
  {
    std::unique_lock lock(rt->mu);
    rt->cfg.DXClusterPassword = "pw";
  }
  ASSERT_EQ(connect().status, 200);
  // The reader marks the login as failed first and takes the session out of the runtime a little
  // later, so both have to be awaited.
  ASSERT_TRUE(waitUntil([&] { return state() == "failed" && !connected(); }));
  EXPECT_EQ(lastError(), "cluster login timed out");
  ASSERT_TRUE(waitUntil([&] { return server.clientGone(); }));
  // The password must not have reached the node.
  EXPECT_EQ(texts(server.lines()), (std::vector<std::string>{"K1ABC"}));
}

// A stream that the node ends is dialled again with the settings of the lost session, and a redial
// that succeeds wipes the traces of the drop.
TEST_F(ClusterSessionTest, NodeClosingTheStreamIsRedialled) {
  // The default first wait is five seconds, far too long for a test.
  rt->clusterTiming.redialFirst = std::chrono::milliseconds(20);
  LineServer server;
  useServer(server);
  ASSERT_EQ(connect().status, 200);
  ASSERT_TRUE(waitForState("login_sent"));
  server.send("73 de GB7MBC");  // a last line without a line end still counts
  server.dropClient();
  ASSERT_TRUE(waitUntil([&] { return events("console").size() == 1; }));
  EXPECT_EQ(events("console")[0].raw, "73 de GB7MBC");
  // The node is still there: the redial logs in again and the drop's reason is cleared.
  ASSERT_TRUE(waitUntil([&] { return server.accepted() == 2 && state() == "login_sent" && connected(); }));
  // The server counts lines over both connections: one login from the first session and one from
  // the redial.
  ASSERT_TRUE(server.waitForLines(2));
  EXPECT_EQ(texts(server.lines()), (std::vector<std::string>{"K1ABC", "K1ABC"}));
  // The drop had stored its reason as the last error; connectCluster clears it when it stores the
  // new session and sets the attempt number back to 0.
  EXPECT_EQ(lastError(), "");
  std::shared_lock lock(rt->mu);
  EXPECT_EQ(rt->clusterRedialAttempt, 0);
}

// With these timings the waits are 10, 20, 40 and then 40 ms again, since doubling stops at
// redialMax.
TEST_F(ClusterSessionTest, RedialsBackOffUntilTheOperatorDisconnects) {
  rt->clusterTiming.redialFirst = std::chrono::milliseconds(10);
  rt->clusterTiming.redialMax = std::chrono::milliseconds(40);
  // Held by pointer so that the node can vanish in the middle of the test.
  auto server = std::make_unique<LineServer>();
  useServer(*server);
  ASSERT_EQ(connect().status, 200);
  ASSERT_TRUE(waitForState("login_sent"));
  server.reset();  // the node goes away: every redial is refused
  auto attempt = [&] {
    std::shared_lock lock(rt->mu);
    return rt->clusterRedialAttempt;
  };
  // Each refused redial sets the state to "failed" until the next round of the loop writes
  // "reconnecting" again, so the state is polled together with the attempt number.
  ASSERT_TRUE(waitUntil([&] { return attempt() >= 3 && state() == "reconnecting"; }));
  EXPECT_FALSE(connected());
  EXPECT_NE(lastError(), "") << "the badge shows why the last attempt failed";
  // Disconnecting moves the redial epoch on, which the loop compares before it writes
  // "reconnecting", and sets the attempt number back to 0.
  ASSERT_EQ(disconnect().status, 200);
  EXPECT_EQ(state(), "disconnected");
  EXPECT_EQ(attempt(), 0);
}

// A line beyond the reader's limit is shortened, not treated as a read error, so the session and
// its last error stay untouched.
TEST_F(ClusterSessionTest, AnOverlongLineIsCutAndTheSessionGoesOn) {
  LineServer server;
  useServer(server);
  ASSERT_EQ(connect().status, 200);
  ASSERT_TRUE(waitForState("login_sent"));
  // 100 kB without a line end in between, then an ordinary line.
  server.send(std::string(100000, 'y') + "\n73 de GB7MBC\n");
  // Exactly two events: the cut part of the long line must not turn up as further lines. Both
  // lines end in a bare LF, which is enough to end a line.
  ASSERT_TRUE(waitUntil([&] { return events("console").size() == 2; }));
  auto console = events("console");
  EXPECT_EQ(console[0].raw.substr(0, 100), std::string(100, 'y'));
  EXPECT_NE(console[0].raw.find(" bytes]"), std::string::npos);  // and the event keeps less still
  EXPECT_EQ(console[1].raw, "73 de GB7MBC");
  EXPECT_TRUE(connected());
  EXPECT_EQ(lastError(), "");
}

// Covers the command route without a session, with one, and with bodies that it refuses.
TEST_F(ClusterSessionTest, CommandsGoOutAsOneLineEach) {
  LineServer server;
  useServer(server);
  EXPECT_EQ(command("sh/dx 10").status, 409);
  ASSERT_EQ(connect().status, 200);
  ASSERT_TRUE(server.waitForLines(1));

  auto res = command("  sh/dx 10  ");
  ASSERT_EQ(res.status, 200) << res.body;
  EXPECT_EQ(nlohmann::json::parse(res.body), (nlohmann::json{{"ok", true}, {"command", "sh/dx 10"}}));
  ASSERT_TRUE(server.waitForLines(2));
  EXPECT_EQ(server.lines()[1].text, "sh/dx 10");
  EXPECT_TRUE(server.lines()[1].crlf);
  // No wait is needed: sendClusterCommand adds the event before the route replies.
  ASSERT_EQ(events("command").size(), 1u);
  // Only the raw text carries the "> " mark; the data holds the bare command.
  EXPECT_EQ(events("command")[0].raw, "> sh/dx 10");
  EXPECT_EQ(events("command")[0].data, (nlohmann::json{{"command", "sh/dx 10"}}));

  // The first three fail as requests, by syntax or type. The others are well formed, but leave an
  // empty command or one with a line break, and get the message meant for the operator.
  const std::pair<std::string, std::string> refused[] = {
      {"not json", "Invalid command request"},
      {R"({"command":5})", "Invalid command request"},
      {R"(["sh/dx"])", "Invalid command request"},
      {R"({"command":"   "})", "Enter one cluster command without line breaks"},
      {R"({})", "Enter one cluster command without line breaks"},
      {R"({"command":"sh/dx\nbye"})", "Enter one cluster command without line breaks"},
      {R"({"command":"sh/dx\rbye"})", "Enter one cluster command without line breaks"},
  };
  for (const auto& [body, message] : refused) {
    auto r = call(handleClusterCommand, body);
    EXPECT_EQ(r.status, 400) << body;
    EXPECT_EQ(r.body, message + "\n") << body;
  }
  EXPECT_EQ(call(handleClusterCommand, "", "GET").status, 405);
  // Nothing of the refused requests reached the node.
  ASSERT_EQ(command("bye").status, 200);
  // Lines keep their order on the connection, so "bye" arriving as the third line proves that
  // nothing was sent in between.
  ASSERT_TRUE(server.waitForLines(3));
  EXPECT_EQ(texts(server.lines()), (std::vector<std::string>{"K1ABC", "sh/dx 10", "bye"}));
}

// An operator's disconnect closes the connection, clears the error and leaves nothing to send
// commands to.
TEST_F(ClusterSessionTest, DisconnectDropsTheSessionAndItsError) {
  LineServer server;
  useServer(server);
  ASSERT_EQ(connect().status, 200);
  // The stored session is found before any dial; the single accepted connection at the end
  // confirms it.
  auto again = connect();
  EXPECT_EQ(nlohmann::json::parse(again.body), (nlohmann::json{{"ok", true}, {"message", "Already connected"}}));
  ASSERT_TRUE(waitForState("login_sent"));
  {
    // A successful connect clears the last error, so one is planted here to show that the
    // disconnect route clears it as well.
    std::unique_lock lock(rt->mu);
    rt->clusterLastError = "an earlier read error";
  }
  EXPECT_EQ(nlohmann::json::parse(disconnect().body), (nlohmann::json{{"ok", true}}));
  EXPECT_EQ(state(), "disconnected");
  EXPECT_EQ(lastError(), "");
  EXPECT_FALSE(connected());
  // The close takes a moment to reach the server, unlike the runtime's own fields, which have
  // changed by the time the route replies.
  EXPECT_TRUE(waitUntil([&] { return server.clientGone(); }));
  EXPECT_EQ(command("sh/dx").status, 409);
  EXPECT_EQ(server.accepted(), 1);
}

// Calls connectCluster directly, past the handler's early check, so that both calls can be
// dialling at once.
TEST_F(ClusterSessionTest, TwoConnectsOpenOneSession) {
  LineServer server;
  useServer(server);
  // Read once before either dial, because savedClusterSettings returns nothing as soon as a
  // session exists.
  auto settings = *savedClusterSettings(*rt);
  auto dial = [&] { return connectCluster(*rt, settings, {}); };
  auto a = std::async(std::launch::async, dial);
  auto b = std::async(std::launch::async, dial);
  auto ra = a.get();
  auto rb = b.get();
  EXPECT_EQ(ra.status, 200);
  EXPECT_EQ(rb.status, 200);
  // Exactly one call must find the other's session already there; it still reports 200, but with
  // the flag set.
  EXPECT_NE(ra.alreadyConnected, rb.alreadyConnected);
  ASSERT_TRUE(waitForState("login_sent"));
  // The state moves as the login is written; the server may read it a moment later.
  ASSERT_TRUE(server.waitForLines(1));
  // The call that came second starts no reader, and without a reader nobody logs in on its
  // connection.
  EXPECT_EQ(texts(server.lines()), (std::vector<std::string>{"K1ABC"}));
  // Both requests may finish their dial before either stores its session (slow machines, ThreadSanitizer):
  // the node then sees a second connection, closed without a word. Only one session logs in.
  EXPECT_LE(server.accepted(), 2);
}

// The reader of a dropped session still runs its ending, but changes the state and the error only
// while its session is the current one.
TEST_F(ClusterSessionTest, AnEndedSessionNeverOverwritesTheStateOfWhatFollowed) {
  LineServer server;
  useServer(server);
  ASSERT_EQ(connect().status, 200);
  ASSERT_TRUE(waitForState("login_sent"));
  markClusterOffline(*rt, "Internet probe: Connection timed out");
  EXPECT_FALSE(connected());
  // Without this join the checks below could pass simply because the old reader had not got to its
  // end yet.
  rt->clusterTasks.stopAndJoin();  // the old reader has run its end of session
  EXPECT_EQ(state(), "offline");
  EXPECT_EQ(lastError(), "Internet probe: Connection timed out");
  EXPECT_TRUE(waitUntil([&] { return server.clientGone(); }));
}

// Shutting down ends the running session for good, even though the node is still there to be
// dialled.
TEST_F(ClusterSessionTest, CloseAllEndsTheSessionAndRefusesNewOnes) {
  LineServer server;
  useServer(server);
  ASSERT_EQ(connect().status, 200);
  ASSERT_TRUE(server.waitForLines(1));
  rt->closeAll();
  EXPECT_FALSE(connected());
  EXPECT_TRUE(waitUntil([&] { return server.clientGone(); }));
  // ClusterTasks refuses a new reader after stopAndJoin, so connectCluster closes the connection,
  // takes its session out again and answers 502.
  auto res = connect();
  EXPECT_EQ(res.status, 502);
  EXPECT_FALSE(connected());
}

}  // namespace
}  // namespace lumivar
