// The GPS routes without HTTP: methods, request checking (every bad port is refused before anything is
// opened), replies, and the checks the configuration endpoint borrows.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gps/gps_config.hpp"
#include "gps/gps_endpoints.hpp"
#include "gps/gps_supervisor.hpp"
#include "server/app_runtime.hpp"
#include "support/pseudo_terminal.hpp"

namespace lumivar {
namespace {

namespace fs = std::filesystem;

// The content type is set only with a body, so a request without one carries no header either.
HttpRequest request(const std::string& method, const std::string& body = "") {
  HttpRequest req;
  req.method = method;
  req.body = body;
  if (!body.empty()) req.setHeader("Content-Type", "application/json");
  return req;
}

// Replaces the runtime's device access, so no receiver is needed: open notes the port and always
// fails, and list returns one fixed entry. The pseudo-terminal supplies a path that passes the
// real serial device check.
struct EndpointFixture : ::testing::Test {
  appRuntime rt{"integration", defaultConfig(), ""};
  std::vector<std::string> opened;
  testing::PseudoTerminal pty;
  std::string tty;
  fs::path dir;

  void SetUp() override {
    tty = pty.path();
    ASSERT_FALSE(tty.empty());
    // mkdtemp overwrites the X characters in place, so it needs this writable string and not a
    // literal.
    std::string tmpl = (fs::temp_directory_path() / "lumivar-gps-XXXXXX").string();
    dir = ::mkdtemp(tmpl.data());
    rt.gpsIO.open = [this](const std::string& port, int64_t) -> Result<std::shared_ptr<platform::SerialPort>> {
      opened.push_back(port);
      // The text starts with "open ", which detectGPSReceiver takes as the sign to leave out the
      // port's other speeds.
      return Error{"open " + port + ": stand-in refuses"};
    };
    rt.gpsIO.list = []() -> Result<std::vector<platform::SerialPortEntry>> {
      return std::vector<platform::SerialPortEntry>{{"/dev/serial/by-id/usb-u-blox-if00", "/dev/ttyACM0",
                                                     "u-blox AG GNSS receiver (1546:01a8)", "1546", "01a8", "", true}};
    };
  }
  void TearDown() override {
    stopGPS(rt);
    fs::remove_all(dir);
  }
};

// The handlers share one signature, so a table of function pointers covers them. The requests have
// no body, as the method is checked before a body is read.
TEST_F(EndpointFixture, MethodsAreChecked) {
  struct Case {
    void (*handler)(appRuntime&, const HttpRequest&, HttpResponse&);
    const char* wrong;
    const char* message;
  };
  const std::vector<Case> cases = {
      {handleGPSPorts, "POST", "GET required\n"},   {handleGPSStatus, "POST", "GET required\n"},
      {handleGPSConnect, "GET", "POST required\n"}, {handleGPSDisconnect, "GET", "POST required\n"},
      {handleGPSDetect, "GET", "POST required\n"},
  };
  for (const auto& c : cases) {
    HttpResponse res;
    c.handler(rt, request(c.wrong), res);
    EXPECT_EQ(res.status, 405);
    EXPECT_EQ(res.body, c.message);
  }
}

TEST_F(EndpointFixture, ConnectRefusesBadRequestsWithoutOpeningAnything) {
  // A FIFO, like the directory and /etc/passwd below, exists but is not a serial device, so a mere
  // check for existence would let it through.
  std::string fifo = (dir / "fifo").string();
  ASSERT_TRUE(testing::makeFifo(fifo));
  struct Case {
    std::string body, message;
  };
  // Rows about the speed use the real terminal path, so that only the speed can be at fault. In
  // the last row the JSON escape decodes to a zero byte inside the port. As a C string that path
  // would end at the zero byte and look like the valid terminal, so it has to be refused as a
  // control character first.
  const std::vector<Case> cases = {
      {"{", "invalid GPS request"},
      {"[1]", "invalid GPS request"},
      {R"({"port": 3, "baud": 4800})", "invalid GPS request"},
      {R"({"port": ")" + tty + R"(", "baud": 4800.5})", "invalid GPS request"},
      {R"({"port": ")" + tty + R"(", "baud": 14400})", "unsupported GPS baud rate"},
      {R"({"port": ")" + tty + R"("})", "unsupported GPS baud rate"},
      {R"({"port": "/etc/passwd", "baud": 4800})", "/etc/passwd is not a serial device"},
      {R"({"port": ")" + fifo + R"(", "baud": 4800})", fifo + " is not a serial device"},
      {R"({"port": ")" + dir.string() + R"(", "baud": 4800})", dir.string() + " is not a serial device"},
      {R"({"port": "/dev/gps-missing", "baud": 4800})", "/dev/gps-missing is not a serial device"},
      {R"({"port": "COM0", "baud": 4800})", "invalid COM port"},
      {R"({"port": "COM1000", "baud": 4800})", "invalid COM port"},
      {R"({"port": "COMX", "baud": 4800})", "invalid COM port"},
      {R"({"port": "ttyUSB0", "baud": 4800})",
       "choose a serial device: a path such as /dev/ttyUSB0, /dev/ttyACM0 or a /dev/serial/by-id name"},
      {R"({"port": "  ", "baud": 4800})",
       "choose a serial device: a path such as /dev/ttyUSB0, /dev/ttyACM0 or a /dev/serial/by-id name"},
      {R"({"port": ")" + tty + R"(\u0000x", "baud": 4800})",
       "choose a serial device: a path such as /dev/ttyUSB0, /dev/ttyACM0 or a /dev/serial/by-id name"},
  };
  for (const auto& c : cases) {
    HttpResponse res;
    handleGPSConnect(rt, request("POST", c.body), res);
    EXPECT_EQ(res.status, 400) << c.body;
    EXPECT_EQ(res.body, c.message + "\n") << c.body;
  }
  EXPECT_TRUE(opened.empty());

  // A good request reaches the device; its failure is the device's (502) and is kept in the status.
  HttpResponse res;
  handleGPSConnect(rt, request("POST", R"({"port": " )" + tty + R"( ", "baud": 9600})"), res);
  EXPECT_EQ(res.status, 502);
  EXPECT_EQ(res.body, "open " + tty + ": stand-in refuses\n");
  EXPECT_EQ(opened, std::vector<std::string>{tty});
  // The status keeps the message without the newline that ends the error reply.
  EXPECT_EQ(gpsStatusSnapshot(rt).lastError, "open " + tty + ": stand-in refuses");
}

TEST_F(EndpointFixture, PortsStatusDisconnectAndDetectReplies) {
  HttpResponse ports;
  handleGPSPorts(rt, request("GET"), ports);
  ASSERT_EQ(ports.status, 200);
  auto j = nlohmann::json::parse(ports.body);
  EXPECT_EQ(j["ports"], nlohmann::json::array({"/dev/serial/by-id/usb-u-blox-if00"}));
  EXPECT_EQ(j["port_details"][0]["description"], "u-blox AG GNSS receiver (1546:01a8)");
  EXPECT_EQ(j["status"]["connected"], false);

  HttpResponse status;
  handleGPSStatus(rt, request("GET"), status);
  // fixToJSON leaves out empty and zero members, so before the first fix the object holds "valid"
  // alone.
  EXPECT_EQ(nlohmann::json::parse(status.body)["fix"], nlohmann::json({{"valid", false}}));

  HttpResponse off;
  handleGPSDisconnect(rt, request("POST"), off);
  EXPECT_EQ(off.status, 200);
  // Nothing was connected in this test, and the event is added all the same.
  EXPECT_EQ(rt.events.back().type, "disconnected");

  // Nothing answers: not found, with every listed port and the operator's next step. A body that is
  // not JSON counts as no requested speed.
  rt.gpsTiming.detectLimit = std::chrono::milliseconds(200);
  HttpResponse detect;
  handleGPSDetect(rt, request("POST", "not json"), detect);
  ASSERT_EQ(detect.status, 200);
  auto d = nlohmann::json::parse(detect.body);
  EXPECT_EQ(d["found"], false);
  // The list is filled from the listing before the first try, so the port appears even if it does
  // not exist on the machine running the test.
  EXPECT_EQ(d["ports_checked"], nlohmann::json::array({"/dev/serial/by-id/usb-u-blox-if00"}));
  EXPECT_EQ(d["message"], "No valid NMEA receiver was detected. Select the serial device and baud manually.");

  // From here on the listing itself fails, which both detection and the port list must pass on as
  // 502.
  rt.gpsIO.list = []() -> Result<std::vector<platform::SerialPortEntry>> { return Error{"listing failed"}; };
  HttpResponse failed;
  handleGPSDetect(rt, request("POST"), failed);
  EXPECT_EQ(failed.status, 502);
  HttpResponse failedPorts;
  handleGPSPorts(rt, request("GET"), failedPorts);
  EXPECT_EQ(failedPorts.status, 502);
  EXPECT_EQ(failedPorts.body, "listing failed\n");
}

TEST_F(EndpointFixture, ConfigurationChecksCompleteAndRefuseGPSMembers) {
  // In rows that expect an error the want members are not compared and hold only fillers.
  struct Case {
    std::string port;
    int64_t baud, stale;
    std::string error;
    std::string wantPort;
    int64_t wantBaud, wantStale;
  };
  // The first row shows the defaults: 0 and 0 become 4800 and 15. The stale limits are tried from
  // both sides, 3 and 300 accepted, 2 and 301 refused. "/dev/../etc/shadow-missing" starts with
  // /dev/ and is absent, like the unplugged device, but its "/../" keeps it from being accepted as
  // one.
  const std::vector<Case> cases = {
      {"", 0, 0, "", "", 4800, 15},
      {"  " + tty + " ", 115200, 300, "", tty, 115200, 300},
      // Unplugged while the settings are saved: kept, so other settings can still be saved.
      {"/dev/serial/by-id/usb-unplugged-if00", 4800, 3, "", "/dev/serial/by-id/usb-unplugged-if00", 4800, 3},
      {"", 4801, 15, "unsupported GPS baud rate", "", 0, 0},
      {"", 4800, 2, "GPS stale threshold must be 3-300 seconds", "", 0, 0},
      {"", 4800, 301, "GPS stale threshold must be 3-300 seconds", "", 0, 0},
      {"/etc/passwd", 4800, 15, "/etc/passwd is not a serial device", "", 0, 0},
      {"/dev/../etc/shadow-missing", 4800, 15, "/dev/../etc/shadow-missing is not a serial device", "", 0, 0},
      {"COM0", 4800, 15, "invalid COM port", "", 0, 0},
  };
  for (const auto& c : cases) {
    appConfig cfg = defaultConfig();
    cfg.GPSPort = c.port;
    cfg.GPSBaud = c.baud;
    cfg.GPSStaleSeconds = c.stale;
    auto st = validateGPSSettings(cfg);
    // A success has an empty message, so this one comparison covers accepted and refused rows
    // alike.
    EXPECT_EQ(st.message(), c.error) << c.port;
    // After an error the members may be partly rewritten, so they are not compared.
    if (!c.error.empty()) continue;
    EXPECT_EQ(cfg.GPSPort, c.wantPort);
    EXPECT_EQ(cfg.GPSBaud, c.wantBaud);
    EXPECT_EQ(cfg.GPSStaleSeconds, c.wantStale);
  }

  appConfig after = defaultConfig();
  after.GPSAutoConnect = true;

  // Applying: auto-connect with a port connects (the stand-in refuses, and that error comes back);
  // without auto-connect the receiver is stopped.
  after.GPSPort = tty;
  EXPECT_EQ(applyGPSSettings(rt, after).message(), "open " + tty + ": stand-in refuses");
  after.GPSAutoConnect = false;
  EXPECT_TRUE(applyGPSSettings(rt, after));
  // The single entry comes from the first call. Applying the settings with auto-connect off opened
  // nothing.
  EXPECT_EQ(opened.size(), 1u);
}

}  // namespace
}  // namespace lumivar
