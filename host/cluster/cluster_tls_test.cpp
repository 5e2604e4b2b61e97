#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/cluster_test_fixture.hpp"

namespace lumivar {
namespace {

using namespace std::chrono_literals;
using testing::LineServer;
using testing::TestPKI;
using testing::waitUntil;

// The program reads LUMIVAR_CA_FILE once per process. When all unit tests share one process, another
// test may reach that reading first, so the variable names this suite's authority from before main()
// on: a folder made for this process, filled when the suite starts and removed when the process ends.
struct SuiteCAFolder {
  std::string path;
  SuiteCAFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "lumivar-cluster-ca-XXXXXX").string();
    if (::mkdtemp(tmpl.data())) path = tmpl;
    ::setenv("LUMIVAR_CA_FILE", (path + "/ca.pem").c_str(), 1);
  }
  ~SuiteCAFolder() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};
const SuiteCAFolder kSuiteCA;

// One certificate authority for the whole suite: making keys is the slow part.
class ClusterTLSTest : public testing::ClusterFixture {
 protected:
  static void SetUpTestSuite() { pki_ = new TestPKI(kSuiteCA.path); }
  static void TearDownTestSuite() { delete pki_; }
  void SetUp() override {
    ASSERT_FALSE(kSuiteCA.path.empty()) << "no folder for the test certificates";
    ASSERT_TRUE(pki_->ok) << "openssl could not make the test certificates";
    ClusterFixture::SetUp();
    home.set("LUMIVAR_CA_FILE", pki_->caFile);
  }
  HttpResponse connectTLS(const std::string& host, int port) {
    return connect(nlohmann::json{{"host", host}, {"port", port}, {"use_tls", true}}.dump());
  }

  static TestPKI* pki_;
};

TestPKI* ClusterTLSTest::pki_ = nullptr;

TEST_F(ClusterTLSTest, LogsInOverTLSToANodeItsCATrusts) {
  LineServer server(pki_->localhost);
  auto res = connectTLS("localhost", server.port());
  ASSERT_EQ(res.status, 200) << res.body;
  EXPECT_EQ(nlohmann::json::parse(res.body)["tls"], true);
  ASSERT_TRUE(server.waitForLines(1));
  EXPECT_EQ(server.lines()[0].text, "K1ABC");
  EXPECT_EQ(server.serverNames(), (std::vector<std::string>{"localhost"}));

  server.send("DX de W3LPL: 7030.0 JA1ABC 0123Z\r\n");
  ASSERT_TRUE(waitForState("operational"));
  ASSERT_EQ(command("sh/dx 5").status, 200);
  ASSERT_TRUE(server.waitForLines(2));
  EXPECT_EQ(server.lines()[1].text, "sh/dx 5");

  server.dropClient();
  ASSERT_TRUE(waitUntil([&] { return state() == "reconnecting" && !connected(); }));
  EXPECT_EQ(lastError(), "the node closed the connection");
}

TEST_F(ClusterTLSTest, RefusesACertificateThatDoesNotProveTheNode) {
  struct Case {
    const char* name;
    const char* host;
    bool rogue;
    const char* reason;
    const char* serverName;  // what the client asked for in its hello
  };
  const Case cases[] = {
      // The certificate names localhost only; an address is checked against IP entries and sends no name.
      {"wrong name", "127.0.0.1", false, "IP address mismatch", ""},
      {"untrusted issuer", "localhost", true, "self-signed certificate", "localhost"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LineServer server(c.rogue ? pki_->rogue : pki_->localhost);
    auto res = connectTLS(c.host, server.port());
    EXPECT_EQ(res.status, 502);
    EXPECT_NE(res.body.find("TLS handshake with"), std::string::npos) << res.body;
    EXPECT_NE(res.body.find(c.reason), std::string::npos) << res.body;
    EXPECT_EQ(state(), "failed");
    EXPECT_FALSE(connected());
    EXPECT_EQ(server.accepted(), 0);
    EXPECT_EQ(server.serverNames(), (std::vector<std::string>{c.serverName}));
  }
}

TEST_F(ClusterTLSTest, ANodeThatNeverAnswersTheHandshakeTimesOut) {
  LineServer plain;  // reads the hello as text and never answers it
  rt->clusterTiming.dial = 300ms;
  auto res = connectTLS("localhost", plain.port());
  EXPECT_EQ(res.status, 502);
  EXPECT_EQ(res.body, "connect to localhost:" + std::to_string(plain.port()) + ": timed out\n");
  EXPECT_EQ(state(), "failed");
}

}  // namespace
}  // namespace lumivar
