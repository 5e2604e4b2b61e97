// How fast the host turns receiver bytes into a fix: splitting a captured session into lines and
// parsing them, per input size. A 1 Hz receiver sends about 500 bytes a second, so these figures say
// how far the parser is from being the bottleneck, not whether it is one.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "gps/nmea_lines.hpp"
#include "gps/nmea_parser.hpp"

namespace {

// The GP-talker capture (one epoch of RMC, VTG, GGA, GSA, GSV, GLL, GST per second), repeated.
std::string capture(size_t epochs) {
  auto path = std::filesystem::path(__FILE__).parent_path().parent_path() / "host" / "gps" / "testdata" /
              "nmea-gp-standard-fix.txt";
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string sentences;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    std::string line = text.substr(pos, end - pos);
    if (!line.empty() && line[0] != '#') sentences += line + "\r\n";
    pos = end == std::string::npos ? text.size() : end + 1;
  }
  std::string out;
  while (out.size() < epochs * sentences.size() / 5) out += sentences;  // the file holds 5 epochs
  return out;
}

// Bytes from the port in 4 KiB reads, split into lines and folded into the fix, as the reader does.
void BM_nmea_read_and_parse(benchmark::State& state) {
  const std::string bytes = capture(static_cast<size_t>(state.range(0)));
  const auto now = std::chrono::system_clock::now();
  for (auto _ : state) {
    lumivar::nmeaLineSplitter splitter;
    lumivar::gpsNMEAParser parser;
    for (size_t pos = 0; pos < bytes.size(); pos += 4096) {
      for (const auto& line : splitter.feed(std::string_view(bytes).substr(pos, 4096))) {
        benchmark::DoNotOptimize(parser.parseLine(line.text, now));
      }
    }
    benchmark::DoNotOptimize(parser.fix().latitude);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_nmea_read_and_parse)->Arg(5)->Arg(60)->Arg(3600);

// Reference in the same run: the line splitting alone, so the parse's own share shows.
void BM_nmea_split_only(benchmark::State& state) {
  const std::string bytes = capture(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    lumivar::nmeaLineSplitter splitter;
    size_t lines = 0;
    for (size_t pos = 0; pos < bytes.size(); pos += 4096) {
      lines += splitter.feed(std::string_view(bytes).substr(pos, 4096)).size();
    }
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_nmea_split_only)->Arg(5)->Arg(60)->Arg(3600);

}  // namespace

BENCHMARK_MAIN();
