// Replays captured datagrams through the decoders and compares each event with its expected file.
// LUMIVAR_UPDATE_GOLDEN=1 rewrites the expected files from this decoder's output instead; commit a
// rewrite only with the reason for the change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "integrations/datagram_dispatch.hpp"

namespace lumivar {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

fs::path testdata() { return fs::path(__FILE__).parent_path() / "testdata"; }

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string fromHex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

json eventOf(const decodedDatagram& d) {
  json e = {{"type", d.type}, {"data", d.data}};
  if (!d.raw.empty()) e["raw"] = d.raw;
  return e;
}

// Compares (or, when asked, rewrites) the expected file of a set of named datagrams.
void checkGolden(const std::string& expectedName, const json& actual) {
  fs::path expectedPath = testdata() / expectedName;
  const char* update = std::getenv("LUMIVAR_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    std::ofstream(expectedPath) << actual.dump(1) << "\n";
    return;
  }
  ASSERT_TRUE(fs::exists(expectedPath)) << "missing expected file " << expectedPath;
  json expected = json::parse(readFile(expectedPath));
  for (const auto& [name, event] : actual.items()) {
    ASSERT_TRUE(expected.contains(name)) << name << " has no expected event";
    EXPECT_EQ(event, expected[name]) << name << "\n  expected " << expected[name].dump() << "\n  decoded  "
                                     << event.dump();
  }
  EXPECT_EQ(expected.size(), actual.size());
}

TEST(Golden, WSJTX261Capture) {
  std::istringstream lines(readFile(testdata() / "wsjtx-2.6.1-capture.hex"));
  json actual = json::object();
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    auto space = line.find(' ');
    std::string bytes = fromHex(line.substr(space + 1));
    // GridTracker forwards the same datagrams; they must read the same on its port.
    auto wsjtx = decodeDatagram("wsjtx", bytes);
    auto forwarded = decodeDatagram("gridtracker", bytes);
    EXPECT_EQ(eventOf(wsjtx), eventOf(forwarded));
    actual[line.substr(0, space)] = eventOf(wsjtx);
  }
  EXPECT_EQ(actual.size(), 41u);
  checkGolden("wsjtx-2.6.1-capture.expected.json", actual);
}

TEST(Golden, WSJTX261SecondaryADIFOnTheHRDPort) {
  std::string file = readFile(testdata() / "wsjtx-2.6.1-adif-port2333.adi");
  std::string datagram = file.substr(file.find("<EOH>\n") + 6);
  checkGolden("wsjtx-2.6.1-adif-port2333.expected.json",
              {{"0047_adif_port2333.adi", eventOf(decodeDatagram("hrd", datagram))}});
}

}  // namespace
}  // namespace lumivar
