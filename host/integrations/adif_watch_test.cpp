/*
 * Drives the watch loop against real files in a temporary directory and checks the events and
 * status texts it leaves in the runtime. The fixture launches the loop under the watch's key, and
 * expectRecord keeps a running total of events, so each step has to add exactly one. The tests
 * cover changes of a usable file, files that cannot be used and the recovery after them, and a
 * blank path.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>  // mkfifo: the test puts a FIFO where the log was

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "integrations/adif_watch.hpp"
#include "integrations/connector_task.hpp"
#include "integrations/logger_control.hpp"
#include "server/app_runtime.hpp"
#include "support/runtime_probe.hpp"
#include "support/temp_home.hpp"
#include "support/wait.hpp"

namespace lumivar {
namespace {

namespace fs = std::filesystem;
using testing::eventsOf;
using testing::eventually;
using testing::statusOf;

// The length in the CALL tag follows the call, so calls of equal length give records of equal
// size.
std::string record(const std::string& call) {
  return "<CALL:" + std::to_string(call.size()) + ">" + call + " <GRIDSQUARE:4>FN42 <MODE:3>FT8 <EOR>\n";
}

void writeFile(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string lastCall(appRuntime& rt) {
  auto events = eventsOf(rt, "adif_watch");
  return events.empty() ? "" : events.back().data.value("callsign", "");
}

class ADIFWatch : public ::testing::Test {
 protected:
  testing::TempHome home;
  // Members are built in this order: log needs dir, and dir needs TMPDIR to be set, since a path
  // cannot be made from a null pointer.
  fs::path dir = fs::path(std::getenv("TMPDIR"));
  fs::path log = dir / "wsjtx_log.adi";
  appRuntime rt{"integration", defaultConfig(), ""};
  size_t seen = 0;

  // Launches the loop directly because startADIFWatch takes no cap. The spaces around the path
  // exercise the trimming, and 500 is the lowest poll value that does not fall back to 1500.
  void startWatch(size_t cap) {
    moduleConfig m;
    m.Enabled = true;
    m.Path = " " + log.string() + " ";
    m.PollMS = 500;
    launchConnector(rt, "adif_watch", [this, m, cap](connectorTask& task) { runADIFWatch(rt, task, m, cap); });
  }
  // One more record event with this call, and the watch says so.
  void expectRecord(const std::string& call, const std::string& what) {
    ++seen;
    EXPECT_TRUE(eventually([&] { return eventsOf(rt, "adif_watch").size() >= seen; })) << what;
    // Waiting for "at least" and then comparing exactly also catches a duplicate event that has
    // already arrived.
    EXPECT_EQ(eventsOf(rt, "adif_watch").size(), seen) << what;
    EXPECT_EQ(lastCall(rt), call) << what;
    // The loop adds the event before it sets the status, so the status needs a wait of its own.
    EXPECT_TRUE(eventually([&] { return statusOf(rt, "adif_watch") == "watching"; })) << what;
  }
};

TEST_F(ADIFWatch, ReReadsOnEveryChangeOfTheFile) {
  const std::string header = "ADIF export<EOH>\n";
  writeFile(log, header + record("K1ABC") + record("W1AW"));
  startWatch(kADIFWatchCap);
  expectRecord("W1AW", "first look");
  EXPECT_EQ(eventsOf(rt, "adif_watch")[0].type, "record");
  EXPECT_EQ(eventsOf(rt, "adif_watch")[0].data["grid"], "FN42");

  writeFile(log, header + record("K1ABC") + record("W1AW") + record("JA1XYZ"));
  expectRecord("JA1XYZ", "a record appended");

  fs::last_write_time(log, fs::last_write_time(log) + std::chrono::seconds(5));
  expectRecord("JA1XYZ", "touched: same size, new time");

  // Another file moved over it with the same size and time: its identity changed.
  auto stamp = fs::last_write_time(log);
  fs::path next = dir / "next.adi";
  // JA1XYW is as long as JA1XYZ, which keeps the file size equal.
  writeFile(next, header + record("K1ABC") + record("W1AW") + record("JA1XYW"));
  fs::last_write_time(next, stamp);
  fs::rename(next, log);
  expectRecord("JA1XYW", "replaced");

  // Cut in the middle of the last record: its first field is the newest record.
  fs::resize_file(log, fs::file_size(log) - 20);
  // The 20 bytes take the end marker, the mode field and the last grid character, leaving
  // "<GRIDSQUARE:4>FN4" after an intact call.
  expectRecord("JA1XYW", "truncated");
  // An empty file has no record and adds no event, so the count holds whether or not a poll falls
  // between these two writes.
  writeFile(log, "");
  writeFile(log, record("DL1ABC"));
  expectRecord("DL1ABC", "rewritten from empty");
  rt.closeAll();
}

TEST_F(ADIFWatch, AnUnusableFileIsAStatusAndTheWatchGoesOn) {
  writeFile(log, record("K1ABC"));
  // The small cap lets a file of little more than 5000 bytes exceed it.
  startWatch(4096);
  expectRecord("K1ABC", "first look");
  const std::string p = log.string();
  struct Case {
    const char* what;
    std::function<void()> make;
    std::string status;
  };
  const Case cases[] = {
      {"deleted", [&] { fs::remove(log); }, "failed: stat " + p + ": No such file or directory"},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "failed: " + p + " is not a regular file"},
      {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", log); }, "failed: " + p + " is not a regular file"},
      {"past the cap", [&] { writeFile(log, record("K1ABC") + std::string(5000, ' ')); },
       "failed: ADIF file is larger than 4096 bytes"},
  };
  int n = 0;
  for (const auto& c : cases) {
    // Removing acts on the link or FIFO itself and tolerates a missing path. The second removal
    // below keeps the write from opening the FIFO or following the link to /dev/zero.
    fs::remove(log);
    c.make();
    EXPECT_TRUE(eventually([&] { return statusOf(rt, "adif_watch") == c.status; }))
        << c.what << ": " << statusOf(rt, "adif_watch");
    // Usable again: read at once, whatever its stamp.
    fs::remove(log);
    // A new call per case proves that the event comes from this file and not from an earlier read.
    std::string call = "K" + std::to_string(++n) + "XYZ";
    writeFile(log, record(call));
    expectRecord(call, std::string("after ") + c.what);
  }
  auto began = std::chrono::steady_clock::now();
  stopLogger(rt, "adif_watch");
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(3));
  EXPECT_EQ(statusOf(rt, "adif_watch"), "stopped");
}

TEST_F(ADIFWatch, ABlankPathIsRefused) {
  moduleConfig m;
  // Two spaces trim to nothing; the refusal still stops the key, hence the "stopped" status.
  m.Path = "  ";
  EXPECT_EQ(startADIFWatch(rt, m).message(), "ADIF watch path is blank");
  EXPECT_EQ(statusOf(rt, "adif_watch"), "stopped");
}

}  // namespace
}  // namespace lumivar
