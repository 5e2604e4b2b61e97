// How fast the host gives call signs their countries, on Debian's country file: 10,000 look-ups of a
// mix of calls as the activity list sends them (plain calls, portable forms, exact-call entries and
// calls no prefix covers). The figure to hold is one batch of 10,000 under 20 ms. Reading the file at
// start-up is measured too.
#include <benchmark/benchmark.h>

#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dxcc/cty_file.hpp"
#include "dxcc/dxcc_lookup.hpp"

namespace {

constexpr const char* kCountryFile = "/usr/share/hamradio-files/cty.dat";

std::string fileText() {
  std::ifstream in(kCountryFile);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> calls(size_t n) {
  constexpr std::array<const char*, 20> kPrefixes{"K",  "W",   "N",   "VE", "DL", "G",   "F",    "JA",  "VK", "ZS",
                                                  "UA", "UA9", "EA8", "PY", "LU", "KH6", "VP2E", "3B8", "OH", "Q"};
  std::vector<std::string> out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    std::string call = std::string(kPrefixes[i % kPrefixes.size()]) + std::to_string(i % 10) + "A" +
                       static_cast<char>('A' + i % 26) + static_cast<char>('A' + (i / 26) % 26);
    if (i % 7 == 0) call += "/P";
    if (i % 11 == 0) call = "VP2E/" + call;
    if (i % 13 == 0) call += "/VE3";
    if (i % 17 == 0) call = "KC4USB";
    out.push_back(call);
  }
  return out;
}

void BM_dxcc_lookup_10000(benchmark::State& state) {
  auto parsed = lumivar::parseCountryFile(fileText());
  if (!parsed) {
    state.SkipWithError("the country file (hamradio-files) is not installed");
    return;
  }
  const auto list = calls(10000);
  size_t found = 0;
  for (auto _ : state) {
    for (const auto& c : list) found += lumivar::lookupDxcc(*parsed, c).has_value();
    benchmark::DoNotOptimize(found);
  }
  state.counters["calls"] = static_cast<double>(list.size());
  state.counters["found_share"] =
      static_cast<double>(found) / static_cast<double>(state.iterations()) / static_cast<double>(list.size());
}
BENCHMARK(BM_dxcc_lookup_10000)->Unit(benchmark::kMillisecond);

void BM_dxcc_read_country_file(benchmark::State& state) {
  const std::string text = fileText();
  for (auto _ : state) {
    auto parsed = lumivar::parseCountryFile(text);
    benchmark::DoNotOptimize(parsed.isOk());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_dxcc_read_country_file)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
