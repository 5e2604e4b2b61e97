// Serial ports on Linux, against pseudo-terminals standing in for receivers: line settings, exclusive
// access, reads that wake on close and end when the device goes away, refusal of everything that is
// not a terminal, and discovery order.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include "gps/gps_port.hpp"
#include "platform/serial.hpp"
#include "support/pseudo_terminal.hpp"

namespace lumivar::platform {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

using Pty = lumivar::testing::PseudoTerminal;

struct TempDir {
  fs::path path;
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "lumivar-serial-XXXXXX").string();
    path = ::mkdtemp(tmpl.data());
  }
  ~TempDir() { fs::remove_all(path); }
};

int openDescriptorCount() {
  int n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

std::string readAll(SerialPort& port, size_t want) {
  std::string got;
  char buf[256];
  auto deadline = std::chrono::steady_clock::now() + 5s;
  while (got.size() < want && std::chrono::steady_clock::now() < deadline) {
    auto r = port.read(buf, sizeof buf, 100ms);
    if (!r || r->ended) break;
    got.append(buf, r->bytes);
  }
  return got;
}

TEST(SerialLinux, OpensRaw8N1AtTheSpeedWithExclusiveAccess) {
  Pty pty;
  ASSERT_FALSE(pty.path().empty());
  auto port = openSerialPort(pty.path(), 38400);
  ASSERT_TRUE(port) << port.message();

  // The master end of a pty reads the settings of the terminal end.
  termios tio{};
  ASSERT_EQ(::tcgetattr(pty.master(), &tio), 0);
  EXPECT_EQ(::cfgetispeed(&tio), B38400);
  EXPECT_EQ(::cfgetospeed(&tio), B38400);
  EXPECT_EQ(tio.c_cflag & CSIZE, tcflag_t(CS8));
  EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), tcflag_t(0));
  EXPECT_NE(tio.c_cflag & CLOCAL, tcflag_t(0));
  EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), tcflag_t(0));

  // A second open, by this program (detection) or another, is refused while the first holds it.
  auto second = openSerialPort(pty.path(), 4800);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.message(), "open " + pty.path() + ": the port is in use by another program");

  ASSERT_TRUE(pty.send("$GPGGA,1*00\r\n"));
  EXPECT_EQ(readAll(**port, 13), "$GPGGA,1*00\r\n");

  EXPECT_TRUE((*port)->close());
  EXPECT_TRUE((*port)->close());  // the second close repeats the first's result
  auto again = openSerialPort(pty.path(), 4800);
  EXPECT_TRUE(again) << again.message();
}

TEST(SerialLinux, QuietReadReturnsNothingAndCloseWakesAWaitingRead) {
  Pty pty;
  auto port = openSerialPort(pty.path(), 4800);
  ASSERT_TRUE(port) << port.message();
  char buf[64];
  auto quiet = (*port)->read(buf, sizeof buf, 50ms);
  ASSERT_TRUE(quiet);
  EXPECT_EQ(quiet->bytes, 0u);
  EXPECT_FALSE(quiet->ended);

  auto reading = std::async(std::launch::async, [&] { return (*port)->read(buf, sizeof buf, 60s); });
  std::this_thread::sleep_for(50ms);
  auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE((*port)->close());
  ASSERT_EQ(reading.wait_for(10s), std::future_status::ready);
  auto r = reading.get();
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->ended);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

TEST(SerialLinux, DeviceGoingAwayEndsTheStream) {
  Pty pty;
  auto port = openSerialPort(pty.path(), 9600);
  ASSERT_TRUE(port) << port.message();
  ASSERT_TRUE(pty.send("$GPRMC,1\r\n"));
  EXPECT_EQ(readAll(**port, 10), "$GPRMC,1\r\n");
  pty.closeTerminalEnd();  // only our descriptor is left on the terminal end
  pty.closeMaster();       // the pty hangs up, as a USB adapter does when unplugged
  char buf[64];
  auto r = (*port)->read(buf, sizeof buf, 5s);
  ASSERT_TRUE(r) << r.message();
  EXPECT_TRUE(r->ended);
  auto later = (*port)->read(buf, sizeof buf, 5s);
  ASSERT_TRUE(later);
  EXPECT_TRUE(later->ended);
}

TEST(SerialLinux, RefusesWhatIsNotATerminalWithoutOpeningIt) {
  TempDir dir;
  std::string fifo = (dir.path / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string file = (dir.path / "file").string();
  std::ofstream(file) << "$GPGGA\n";
  std::string loop = (dir.path / "loop").string();
  fs::create_symlink(loop, loop);
  struct Case {
    std::string path, error;
  };
  const std::vector<Case> cases = {
      // Whatever is (or is not) at the path, the refusal says the same: it tells nothing of the file.
      {"/etc/passwd", "/etc/passwd is not a serial device"},
      {fifo, fifo + " is not a serial device"},
      {dir.path.string(), dir.path.string() + " is not a serial device"},
      {file + "-missing", file + "-missing is not a serial device"},
      {"/dev/null", "/dev/null is not a serial device"},
      {"relative/tty", "relative/tty is not an absolute device path"},
      {loop, loop + " is not a serial device"},
  };
  // Terminals, but the operator's: never a GPS port (where the machine has them; a container may not).
  std::vector<Case> all = cases;
  for (std::string console : {"/dev/tty", "/dev/console", "/dev/tty0", "/dev/ptmx"}) {
    if (fs::exists(console))
      all.push_back({console, console + " is a console or this program's own terminal, not a serial port"});
  }
  int before = openDescriptorCount();
  for (const auto& c : all) {
    EXPECT_EQ(checkSerialDevicePath(c.path).message(), c.error);
    auto opened = openSerialPort(c.path, 4800);
    EXPECT_EQ(opened.message(), "open " + c.path + ": " + c.error);
  }
  EXPECT_EQ(openDescriptorCount(), before);
  EXPECT_FALSE(openSerialPort("/dev/ptmx", 14400));
}

TEST(SerialLinux, DiscoveryListsByIDNamesFirstThenKernelNamesInNaturalOrder) {
  Pty a, b, c, d;
  TempDir dir;
  fs::create_directories(dir.path / "serial" / "by-id");
  fs::create_symlink(a.path(), dir.path / "serial" / "by-id" / "usb-u-blox_GNSS_receiver-if00");
  fs::create_symlink(b.path(), dir.path / "serial" / "by-id" / "usb-FTDI_FT232R-if00-port0");
  fs::create_symlink(a.path(), dir.path / "ttyACM0");  // reached by a by-id name already
  fs::create_symlink(c.path(), dir.path / "ttyUSB10");
  fs::create_symlink(d.path(), dir.path / "ttyUSB2");
  std::ofstream(dir.path / "ttyUSB3") << "";           // not a device
  fs::create_symlink(c.path(), dir.path / "ttyUSBx");  // not a kernel name
  fs::create_symlink(c.path(), dir.path / "ttyAMA0");  // not a family we list
  fs::create_symlink("/dev/null", dir.path / "serial" / "by-id" / "usb-not-a-tty");

  auto ports = listGPSPorts(dir.path.string());
  std::vector<std::string> names;
  for (const auto& p : ports) names.push_back(fs::path(p.path).lexically_relative(dir.path).string());
  EXPECT_EQ(names, (std::vector<std::string>{"serial/by-id/usb-FTDI_FT232R-if00-port0",
                                             "serial/by-id/usb-u-blox_GNSS_receiver-if00", "ttyUSB2", "ttyUSB10"}));
  EXPECT_EQ(ports[1].device, a.path());
}

}  // namespace
}  // namespace lumivar::platform
