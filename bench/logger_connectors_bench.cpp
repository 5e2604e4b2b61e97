// The ADIF watch re-reads the whole log on every change: parseADIFLastRecord on a 20 MB log of WSJT-X
// records (target under 100 ms), and the file read plus parse the watch does, beside a same-run
// reference that only scans the text once. Also the N3FJP block reader and XML-RPC reply decoding.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "integrations/adif_reader.hpp"
#include "integrations/adif_watch.hpp"
#include "integrations/n3fjp_protocol.hpp"
#include "integrations/xmlrpc.hpp"
#include "platform/watched_file.hpp"

namespace {

constexpr size_t kLogBytes = 20u * 1000 * 1000;

std::string wsjtxRecord(size_t i) {
  std::string call = "K0A" + std::string(1, static_cast<char>('A' + i % 26)) + "C";
  call[1] = static_cast<char>('0' + i % 10);
  std::string record = "<call:5>";
  record += call;
  record +=
      " <gridsquare:4>FN42 <mode:3>FT8 <rst_sent:3>-07 <rst_rcvd:3>-10 <qso_date:8>20261217 "
      "<time_on:6>095518 <qso_date_off:8>20261217 <time_off:6>095518 <band:3>20m <freq:9>14.075000 "
      "<station_callsign:5>K1ABC <my_gridsquare:6>FN42hn <tx_pwr:3>100 <comment:14>peers test QSO <name:4>Hans "
      "<eor>\n";
  return record;
}

const std::string& twentyMegabyteLog() {
  static const std::string log = [] {
    std::string s = "WSJT-X ADIF Export<adif_ver:5>3.1.0 <programid:6>WSJT-X <EOH>\n";
    for (size_t i = 0; s.size() < kLogBytes; ++i) s += wsjtxRecord(i);
    return s;
  }();
  return log;
}

void label(benchmark::State& state, size_t bytes) {
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
  state.SetLabel(std::to_string(bytes / 1000000) + " MB");
}

// Same-run reference: one pass over the text counting record ends, the least any reader must do.
void BM_reference_scan_20MB(benchmark::State& state) {
  const std::string& log = twentyMegabyteLog();
  for (auto _ : state) benchmark::DoNotOptimize(std::count(log.begin(), log.end(), '<'));
  label(state, log.size());
}

void BM_parseADIFLastRecord_20MB(benchmark::State& state) {
  const std::string& log = twentyMegabyteLog();
  for (auto _ : state) benchmark::DoNotOptimize(lumivar::parseADIFLastRecord(log));
  label(state, log.size());
}

// What the watch does on a change: read the regular file whole (at most 64 MiB) and parse it.
void BM_adif_watch_read_and_parse_20MB(benchmark::State& state) {
  const std::string& log = twentyMegabyteLog();
  auto path = std::filesystem::temp_directory_path() / "lumivar-bench-20mb.adi";
  std::ofstream(path, std::ios::binary) << log;
  for (auto _ : state) {
    auto text = lumivar::platform::readRegularFile(path.string(), lumivar::kADIFWatchCap);
    benchmark::DoNotOptimize(lumivar::parseADIFLastRecord(*text));
  }
  std::filesystem::remove(path);
  label(state, log.size());
}

void BM_n3fjp_blocks_8KiB_chunks(benchmark::State& state) {
  std::string stream;
  while (stream.size() < (1u << 20)) {
    stream += "<CMD><READRESPONSE><CONTROL>TXTENTRYCALL</CONTROL><VALUE>K1ABC</VALUE></CMD>\r\n";
  }
  std::vector<std::string> blocks;
  for (auto _ : state) {
    lumivar::n3fjpBlockReader reader;
    for (size_t at = 0; at < stream.size(); at += 8192) {
      blocks.clear();
      (void)reader.append(std::string_view(stream).substr(at, 8192), blocks);
      for (const auto& b : blocks) benchmark::DoNotOptimize(lumivar::parseN3FJPCommand(b));
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(stream.size()));
}

void BM_xmlrpc_reply_decode(benchmark::State& state) {
  const std::string reply =
      "<?xml version=\"1.0\"?>\n<methodResponse><params><param>\n\t<value><double>14070000.000000</double></value>\n"
      "</param></params></methodResponse>\n";
  for (auto _ : state) benchmark::DoNotOptimize(lumivar::parseXMLRPCResponse(reply));
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_reference_scan_20MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_parseADIFLastRecord_20MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_adif_watch_read_and_parse_20MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_n3fjp_blocks_8KiB_chunks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_xmlrpc_reply_decode);

}  // namespace

BENCHMARK_MAIN();
