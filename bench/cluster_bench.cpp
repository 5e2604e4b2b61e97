// Spot lines read per second: a busy cluster or skimmer feed sends tens of lines a second, so the reader
// must never be the slow part. Input: 1,000 lines, four in five of them spots in the layouts of the
// common node programs, the rest console text.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "cluster/cluster_text.hpp"
#include "cluster/spot_parser.hpp"

namespace {

std::vector<std::string> sampleLines(size_t n) {
  const char* lines[] = {
      "DX de W3LPL:     14025.0  JA1ABC       CW 599                         1234Z FN20",
      "DX de K2XX:      21295.0  VP8LP        59 in NJ  USB                  1200Z",
      "DX de DK8NE-#:   14025.3  OH6LI        CW    18 dB  26 WPM  CQ      1123Z",
      "DX de KM3T-#:    14074.0  K1ABC        FT8   -12 dB  from FN42      1234Z",
      "WWV de VE7CC <18>:   SFI=150, A=8, K=2, No Storms -> No Storms",
  };
  std::vector<std::string> out;
  for (size_t i = 0; i < n; ++i) out.emplace_back(lines[i % std::size(lines)]);
  return out;
}

// Reference for the same run: only copying each line, the floor any reader pays.
void BM_reference_line_copy(benchmark::State& state) {
  auto lines = sampleLines(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    for (const auto& l : lines) {
      std::string copy = l;
      benchmark::DoNotOptimize(copy);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_reference_line_copy)->Arg(1000);

// parseDXClusterLine alone.
void BM_spot_line_parse(benchmark::State& state) {
  auto lines = sampleLines(static_cast<size_t>(state.range(0)));
  auto now = std::chrono::system_clock::now();
  for (auto _ : state) {
    for (const auto& l : lines) benchmark::DoNotOptimize(lumivar::parseDXClusterLine(l, now));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_spot_line_parse)->Arg(1000);

// What the reader does with each received line before it is logged: clean, parse, build the event data.
void BM_spot_line_to_event(benchmark::State& state) {
  auto lines = sampleLines(static_cast<size_t>(state.range(0)));
  auto now = std::chrono::system_clock::now();
  for (auto _ : state) {
    for (const auto& l : lines) {
      std::string clean = lumivar::cleanClusterLine(l);
      auto spot = lumivar::parseDXClusterLine(clean, now);
      benchmark::DoNotOptimize(spot ? lumivar::spotToJSON(*spot) : nlohmann::json{{"line", clean}});
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_spot_line_to_event)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
