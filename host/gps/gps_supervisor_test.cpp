// Supervision and detection against stand-in streams: the status and events a connection produces,
// reconnection after the receiver goes away, stopping at any point, stale fixes, and the order in which
// detection tries ports and speeds.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#include "gps/gps_detect.hpp"
#include "gps/gps_supervisor.hpp"
#include "gps/nmea_lines.hpp"
#include "server/app_runtime.hpp"
#include "support/pseudo_terminal.hpp"

namespace lumivar {
namespace {

using namespace std::chrono_literals;

// Frames a sentence body: the checksum is the XOR of the characters between "$" and "*", as two
// hex digits. "AB" gives 41 xor 42 = 03, hence "$AB*03" and a line end.
std::string nmea(const std::string& body) {
  unsigned char sum = 0;
  for (unsigned char c : body) sum ^= c;
  return fmt::format("${}*{:02X}\r\n", body, sum);
}

// One round of sentences for a position that `lat` moves, in degrees and minutes: 4807.038 is 48 +
// 7.038/60, about 48.1173. GPGST comes last and carries the 3.5 that tests wait for, so seeing
// that value means the whole round was handled.
std::string epoch(const char* lat = "4807.038") {
  return nmea(fmt::format("GPGGA,123519,{},N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,", lat)) +
         nmea(fmt::format("GPRMC,123519,A,{},N,01131.000,E,0.4,84.4,230394,,", lat)) +
         nmea("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1") + nmea("GPGST,123519,3.5,,,,0.0,0.0,");
}

// A receiver's byte stream fed by the test.
class FakeStream : public platform::SerialPort {
 public:
  // Waits for data, a hang-up or a close. A wait that runs out returns zero bytes with `ended`
  // false, so the caller simply reads again.
  Result<platform::SerialRead> read(char* buf, size_t size, std::chrono::milliseconds wait) override {
    std::unique_lock lock(mu_);
    cv_.wait_for(lock, wait, [&] { return !data_.empty() || hungUp_ || closed_; });
    // Bytes pushed before a hang-up are still delivered and only then does the stream end, while a
    // close ends it at once and drops what is left.
    if (closed_ || (hungUp_ && data_.empty())) return platform::SerialRead{0, true};
    size_t n = std::min(size, data_.size());
    data_.copy(buf, n);
    data_.erase(0, n);
    return platform::SerialRead{n, false};
  }
  Status close() override {
    std::lock_guard lock(mu_);
    closed_ = true;
    cv_.notify_all();
    return {};
  }
  void push(const std::string& s) {
    std::lock_guard lock(mu_);
    data_ += s;
    cv_.notify_all();
  }
  void hangUp() {
    std::lock_guard lock(mu_);
    hungUp_ = true;
    cv_.notify_all();
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::string data_;
  bool hungUp_ = false;
  bool closed_ = false;
};

// The ports of a computer: which are plugged in, what each sends when opened, and every open tried.
class FakeDevices {
 public:
  // Called by `open` with mu_ held, so a replacement must not call current(), plug() or any other
  // method that locks it.
  std::function<std::string(const std::string&, int64_t)> greeting = [](const std::string&, int64_t) { return ""; };

  gpsAccess access() {
    gpsAccess io;
    io.open = [this](const std::string& port, int64_t baud) -> Result<std::shared_ptr<platform::SerialPort>> {
      std::lock_guard lock(mu_);
      // Recorded before the plugged check, so refused openings count as well.
      opens_.push_back(fmt::format("{}@{}", port, baud));
      if (!plugged_) return Error{"open " + port + ": No such file or directory"};
      // Each opening makes a new stream, so a test must ask current() again after a reconnection
      // to reach the one being read.
      current_ = std::make_shared<FakeStream>();
      current_->push(greeting(port, baud));
      return std::shared_ptr<platform::SerialPort>(current_);
    };
    io.list = [this]() -> Result<std::vector<platform::SerialPortEntry>> {
      if (!listError.empty()) return Error{listError};
      std::vector<platform::SerialPortEntry> out;
      for (const auto& p : listed) out.push_back({p, p, "", "", "", "", false});
      return out;
    };
    return io;
  }
  std::shared_ptr<FakeStream> current() {
    std::lock_guard lock(mu_);
    return current_;
  }
  // Acts on both sides of a lost receiver: later openings fail, and the stream now open ends once
  // its data is read.
  void unplug() {
    std::lock_guard lock(mu_);
    plugged_ = false;
    if (current_) current_->hangUp();
  }
  void plug() {
    std::lock_guard lock(mu_);
    plugged_ = true;
  }
  std::vector<std::string> opens() {
    std::lock_guard lock(mu_);
    return opens_;
  }

  // Neither of these is guarded by mu_, so tests set them before starting a detection.
  std::vector<std::string> listed;
  std::string listError;

 private:
  std::mutex mu_;
  bool plugged_ = true;
  std::shared_ptr<FakeStream> current_;
  std::vector<std::string> opens_;
};

// A real terminal name, so that port naming accepts it; the stand-in streams do the rest.
using PtyName = testing::PseudoTerminal;

bool waitFor(const std::function<bool()>& pred, std::chrono::seconds limit = 10s) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (pred()) return true;
    std::this_thread::sleep_for(5ms);
  }
  // One last look after the deadline, so a condition that came true during the final sleep still
  // counts.
  return pred();
}

struct GPSFixture : ::testing::Test {
  appRuntime rt{"integration", defaultConfig(), ""};
  FakeDevices devices;
  PtyName pty;

  void SetUp() override {
    rt.gpsIO = devices.access();
    // With these values the reopening delays are 5, 10, 20, 20 ms and so on.
    rt.gpsTiming.reconnectFirst = 5ms;
    rt.gpsTiming.reconnectMax = 20ms;
    rt.gpsTiming.readWait = 50ms;
    rt.gpsTiming.detectTry = 200ms;
  }
  // Joins the task while the fixture is whole: `devices` is declared after `rt` and so destroyed
  // before it, yet the task's open function points into it.
  void TearDown() override { stopGPS(rt); }

  std::vector<integrationEvent> gpsEvents() {
    // Returns copies made under the lock, since the supervising task may add events while a test
    // looks at them.
    std::shared_lock lock(rt.mu);
    std::vector<integrationEvent> out;
    for (const auto& e : rt.events) {
      if (e.source == "gps") out.push_back(e);
    }
    return out;
  }
  std::vector<std::string> eventTypes() {
    std::vector<std::string> out;
    for (const auto& e : gpsEvents()) out.push_back(e.type);
    return out;
  }
  gpsRuntimeStatus status() { return gpsStatusSnapshot(rt); }
};

TEST_F(GPSFixture, FixesFlowIntoTheStatusAndTheEventLog) {
  ASSERT_TRUE(connectGPS(rt, pty.path(), 4800));
  auto s = status();
  EXPECT_TRUE(s.connected);
  EXPECT_EQ(s.port, pty.path());
  EXPECT_EQ(s.baud, 4800);
  EXPECT_FALSE(s.startedAt.empty());
  // Nothing has been pushed yet, so being connected does not imply having a fix.
  EXPECT_FALSE(s.fix.valid);

  devices.current()->push(epoch());
  ASSERT_TRUE(waitFor([&] { return status().fix.accuracyMeters == 3.5; }));
  s = status();
  EXPECT_TRUE(s.fix.valid);
  EXPECT_EQ(s.fix.grid, "JN58SC");
  EXPECT_EQ(s.fix.quality, "Standard GPS fix");
  EXPECT_EQ(s.lastSentence, "$GPGST,123519,3.5,,,,0.0,0.0,*72");
  EXPECT_TRUE(s.lastError.empty());
  {
    std::shared_lock lock(rt.mu);
    EXPECT_TRUE(rt.lastContact.count("gps"));
  }

  // Four sentences that say the same thing make one event; a move makes another.
  devices.current()->push(epoch());
  devices.current()->push(epoch("4807.100"));
  // The three are the connect, the first position and the moved one; the repeated round adds none.
  ASSERT_TRUE(waitFor([&] { return eventTypes().size() == 3; }));
  auto events = gpsEvents();
  EXPECT_EQ(events[0].type, "connected");
  EXPECT_EQ(events[0].data, (nlohmann::json{{"port", pty.path()}, {"baud", 4800}}));
  EXPECT_EQ(events[1].type, "fix");
  EXPECT_EQ(events[1].data["grid"], "JN58SC");
  EXPECT_EQ(events[1].data["satellites"], 8);
  EXPECT_EQ(events[2].type, "fix");
  // 4807.100 is 48 + 7.1/60 = 48.118333 degrees.
  EXPECT_NEAR(events[2].data["latitude"].get<double>(), 48.118333, 1e-6);

  // A bad line is recorded and reading goes on; binary bytes reach the status as valid UTF-8.
  devices.current()->push("$GPGGA,\xff\xfe garbage*00\r\n");
  ASSERT_TRUE(waitFor([&] { return status().lastError == "invalid NMEA checksum or sentence"; }));
  // Each of the two invalid bytes becomes one replacement character, EF BF BD in UTF-8.
  EXPECT_EQ(status().lastSentence, "$GPGGA,\xEF\xBF\xBD\xEF\xBF\xBD garbage*00");
  EXPECT_TRUE(status().connected);

  // A line past the cap is dropped whole, and the next good sentence clears the error.
  devices.current()->push(std::string(kMaxNMEALine + 10, 'U'));
  ASSERT_TRUE(waitFor([&] { return status().lastError == kNMEALineTooLong; }));
  // The text up to the line end still belongs to the dropped line; the sentences after it must
  // parse normally.
  devices.current()->push("tail of the long line\r\n" + epoch());
  ASSERT_TRUE(waitFor([&] { return status().lastError.empty(); }));
  EXPECT_EQ(status().lastSentence, "$GPGST,123519,3.5,,,,0.0,0.0,*72");
}

TEST_F(GPSFixture, ReceiverUnpluggedAndPluggedBackIsReopened) {
  ASSERT_TRUE(connectGPS(rt, pty.path(), 9600));
  devices.current()->push(epoch());
  ASSERT_TRUE(waitFor([&] { return status().fix.valid; }));

  devices.unplug();
  // The status names the attempt to come, so 4 means that three openings have failed, after delays
  // of 5, 10 and 20 ms.
  ASSERT_TRUE(waitFor([&] { return status().reconnectAttempts >= 4; }));
  auto s = status();
  EXPECT_FALSE(s.connected);
  EXPECT_TRUE(s.reconnecting);
  EXPECT_EQ(s.lastError, "open " + pty.path() + ": No such file or directory");
  EXPECT_TRUE(s.fix.valid) << "the last fix stays while the receiver is away";

  devices.plug();
  ASSERT_TRUE(waitFor([&] { return status().connected; }));
  s = status();
  EXPECT_FALSE(s.reconnecting);
  EXPECT_EQ(s.reconnectAttempts, 0);
  EXPECT_EQ(s.reconnects, 1);
  EXPECT_TRUE(s.lastError.empty());

  // The status turns connected a moment before the event is logged.
  ASSERT_TRUE(waitFor([&] {
    auto ev = gpsEvents();
    return !ev.empty() && ev.back().type == "reconnected";
  }));
  auto events = gpsEvents();
  // The connect, the fix and "reconnecting" take indexes 0 to 2, so the failed attempts start at
  // 3.
  ASSERT_GE(events.size(), 5u);
  EXPECT_EQ(events[2].type, "reconnecting");
  EXPECT_EQ(events[2].data["attempt"], 1);
  EXPECT_EQ(events[2].data["reason"], "GPS serial stream ended unexpectedly");
  int64_t attempt = 1;
  size_t i = 3;
  for (; i < events.size() && events[i].type == "reconnect_failed"; ++i) {
    // How many attempts fail depends on timing, so the loop follows the numbers instead of
    // expecting a count. The first failure carries 2, and "reconnected" repeats the number of the
    // last failure.
    EXPECT_EQ(events[i].data["attempt"], ++attempt);
    EXPECT_EQ(events[i].data["error"], "open " + pty.path() + ": No such file or directory");
  }
  ASSERT_LT(i, events.size());
  EXPECT_EQ(events[i].type, "reconnected");
  EXPECT_EQ(events[i].data["after_attempts"], attempt);

  // The reopened stream is read like the first one.
  devices.current()->push(epoch("4807.500"));
  // 4807.500 is 48.125 degrees, above the threshold, while the earlier position at about 48.117 is
  // below it, so only the new stream can satisfy this.
  ASSERT_TRUE(waitFor([&] { return status().fix.latitude > 48.12; }));

  // A second unplug and replug: the reconnections are counted, not just flagged.
  devices.unplug();
  // Without this wait the next one could be met by the old connection, before the task noticed the
  // hang-up.
  ASSERT_TRUE(waitFor([&] { return status().reconnecting; }));
  devices.plug();
  ASSERT_TRUE(waitFor([&] { return status().connected; }));
  // Needs no wait, because the count is raised under the same lock that sets `connected`.
  EXPECT_EQ(status().reconnects, 2);
}

TEST_F(GPSFixture, StopEndsTheConnectionInEveryState) {
  // Connected and reading.
  ASSERT_TRUE(connectGPS(rt, pty.path(), 4800));
  stopGPS(rt);
  EXPECT_FALSE(status().connected);
  EXPECT_FALSE(rt.gpsTask.joinable());

  // Waiting between reopenings, with the longest delay far beyond the test's patience.
  rt.gpsTiming.reconnectFirst = 60s;
  rt.gpsTiming.reconnectMax = 60s;
  ASSERT_TRUE(connectGPS(rt, pty.path(), 4800));
  devices.unplug();
  ASSERT_TRUE(waitFor([&] { return status().reconnecting; }));
  auto started = std::chrono::steady_clock::now();
  rt.closeAll();
  // Far below the 60 s delay, so the stop must have interrupted the wait between reopenings.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
  auto s = status();
  EXPECT_FALSE(s.connected);
  EXPECT_FALSE(s.reconnecting);
  EXPECT_EQ(s.reconnectAttempts, 0);
  EXPECT_FALSE(rt.gpsTask.joinable());
}

TEST_F(GPSFixture, ConnectErrorsAreReturnedAndKept) {
  // No stream exists yet, so this only makes the coming opening fail.
  devices.unplug();
  auto st = connectGPS(rt, pty.path(), 4800);
  EXPECT_EQ(st.message(), "open " + pty.path() + ": No such file or directory");
  EXPECT_EQ(status().lastError, st.message());
  EXPECT_FALSE(status().connected);
  EXPECT_EQ(connectGPS(rt, pty.path(), 14400).message(), "unsupported GPS baud rate");
  EXPECT_EQ(connectGPS(rt, "COM0", 4800).message(), "invalid COM port");
  // The other two requests fail on the speed and on the port name, both checked before any
  // opening.
  EXPECT_EQ(devices.opens().size(), 1u) << "nothing is opened for a request that is refused";
}

TEST_F(GPSFixture, SnapshotCopiesSettingsAndAgesTheFix) {
  {
    std::unique_lock lock(rt.mu);
    // Below 1, so the snapshot falls back to 15 s and a fix 20 s old is stale; with 30 further
    // down, the same fix is not.
    rt.cfg.GPSStaleSeconds = 0;
    rt.cfg.GPSAutoApply = true;
  }
  {
    std::unique_lock lock(rt.gpsMu);
    rt.gpsStatus.fix.valid = true;
    rt.gpsStatus.fix.receivedTime = std::chrono::system_clock::now() - 20s;
    // Any non-empty text will do: it only marks that a fix was received, and the age comes from
    // receivedTime.
    rt.gpsStatus.fix.receivedAt = "set";
  }
  auto s = status();
  EXPECT_EQ(s.staleSeconds, 15);
  EXPECT_TRUE(s.autoApply);
  EXPECT_TRUE(s.fix.stale);
  EXPECT_NEAR(s.fix.ageSeconds, 20, 2);
  {
    std::unique_lock lock(rt.mu);
    rt.cfg.GPSStaleSeconds = 30;
  }
  EXPECT_FALSE(status().fix.stale);
  auto j = statusToJSON(status());
  EXPECT_FALSE(j.contains("reconnecting"));
  // This test never connects, so the port is empty and its member is left out.
  EXPECT_FALSE(j.contains("port"));
  EXPECT_EQ(j["stale_seconds"], 30);
}

TEST(GPSReconnectDelay, DoublesFromHalfASecondUpToFive) {
  // The default timings, not the shortened ones of the fixture. The fifth doubling step would give
  // 8000 and is cut to 5000.
  gpsTimings t;
  std::vector<int64_t> got;
  for (int k = 1; k <= 7; ++k) got.push_back(gpsReconnectDelay(t, k).count());
  EXPECT_EQ(got, (std::vector<int64_t>{500, 1000, 2000, 4000, 5000, 5000, 5000}));
}

TEST_F(GPSFixture, DetectionTriesEachPortAtEachSpeedUntilAFix) {
  PtyName other;
  // The middle name leads to no serial device: it must show up among the ports checked but never
  // among the openings.
  devices.listed = {pty.path(), "/not/a/port", other.path()};
  devices.greeting = [&](const std::string& port, int64_t baud) {
    if (port == other.path() && baud == 38400) return epoch();
    return std::string("\xf8\x80\x1e\xfe\r\n");  // what a receiver at another speed looks like
  };
  // The requested speed moves to the front without being tried twice, and an unsupported one such
  // as 14400 is left out.
  EXPECT_EQ(gpsDetectionBauds(9600), (std::vector<int64_t>{9600, 4800, 38400, 115200}));
  EXPECT_EQ(gpsDetectionBauds(14400), (std::vector<int64_t>{4800, 9600, 38400, 115200}));

  auto found = detectGPSReceiver(rt, 9600, nullptr);
  ASSERT_TRUE(found) << found.message();
  EXPECT_TRUE(found->found);
  EXPECT_EQ(found->port, other.path());
  EXPECT_EQ(found->baud, 38400);
  EXPECT_EQ(found->fix.grid, "JN58SC");
  auto p = pty.path();
  auto o = other.path();
  // The search ends at the first fix, so the second port is not opened at 115200.
  EXPECT_EQ(devices.opens(), (std::vector<std::string>{p + "@9600", p + "@4800", p + "@38400", p + "@115200",
                                                       o + "@9600", o + "@4800", o + "@38400"}));

  devices.greeting = [](const std::string&, int64_t) { return ""; };
  auto none = detectGPSReceiver(rt, 0, nullptr);
  // Finding no receiver is a successful result with `found` false; only a failure to list the
  // ports is an error.
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->found);
  EXPECT_EQ(none->portsChecked, (std::vector<std::string>{p, "/not/a/port", o}));

  devices.listError = "cannot list ports";
  EXPECT_EQ(detectGPSReceiver(rt, 0, nullptr).message(), "cannot list ports");
}

TEST_F(GPSFixture, DetectionStopsAtItsLimitAndWhenCancelled) {
  PtyName second, third;
  devices.listed = {pty.path(), second.path(), third.path()};
  // Three silent ports at four speeds make 12 tries of up to 200 ms each, so 300 ms can cover only
  // the first few.
  rt.gpsTiming.detectLimit = 300ms;
  auto started = std::chrono::steady_clock::now();
  auto none = detectGPSReceiver(rt, 0, nullptr);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->found);
  EXPECT_LT(devices.opens().size(), 12u) << "the tries after the limit are skipped";

  rt.gpsTiming.detectLimit = 60s;
  // With both limits at 60 s, only the cancel function can end the detection within the 5 s
  // allowed.
  rt.gpsTiming.detectTry = 60s;
  started = std::chrono::steady_clock::now();
  // `started` is captured by reference and was just reset, so the cancel comes about 100 ms into
  // this detection.
  auto cancelled = detectGPSReceiver(rt, 0, [&] { return std::chrono::steady_clock::now() - started > 100ms; });
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
  EXPECT_FALSE(cancelled->found);
}

}  // namespace
}  // namespace lumivar
