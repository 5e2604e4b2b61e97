// Datagrams decoded per second by each station decoder, on typical datagrams (sizes in the label).
// Items per second is the figure to compare; the target is at least 100,000 per second per decoder.
#include <benchmark/benchmark.h>

#include <string>

#include "integrations/adif_reader.hpp"
#include "integrations/datagram_dispatch.hpp"
#include "integrations/n1mm_decoder.hpp"
#include "integrations/payload_decoders.hpp"
#include "integrations/wsjtx_decoder.hpp"
#include "support/wsjtx_encoder.hpp"

namespace {

// Measures each station decoder on one fixed datagram. The payloads are built once, before main,
// so encoding them is never part of a timing. Each benchmark passes a payload and a decoder to the
// shared run helper, which times the call and reports rates and size, and the copy-and-map
// reference gives a floor from the same run.
const std::string kStatus = lumivar::testing::encodeStatus({}).bytes();
const std::string kDecode = lumivar::testing::encodeDecode("CQ DX VK2DEF QF56").bytes();
// Adjacent literals join with nothing between them, which is why the closing StationName tag can
// be split over two lines. Frequencies count in tens of hertz: 1407400 is 14.074 MHz.
const std::string kContactInfo =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<contactinfo><app>N1MM</app><contestname>CQWWSSB</contestname>"
    "<contestnr>12</contestnr><timestamp>2024-05-01 18:04:09</timestamp><mycall>K1ABC</mycall><band>14</band>"
    "<rxfreq>1407400</rxfreq><txfreq>1407400</txfreq><operator>K1ABC</operator><mode>USB</mode><call>DL1ABC</call>"
    "<countryprefix>DL</countryprefix><wpxprefix>DL1</wpxprefix><stationprefix>K1ABC</stationprefix>"
    "<continent>EU</continent><snt>59</snt><sntnr>1</sntnr><rcv>59</rcv><rcvnr>14</rcvnr><gridsquare>JO62</gridsquare>"
    "<exchange1>14</exchange1><section></section><comment></comment><qth></qth><name></name><power></power>"
    "<misctext></misctext><zone>14</zone><prec></prec><ck>0</ck><ismultiplier1>1</ismultiplier1>"
    "<ismultiplier2>0</ismultiplier2><ismultiplier3>0</ismultiplier3><points>3</points><radionr>1</radionr>"
    "<RoverLocation></RoverLocation><RadioInterfaced>1</RadioInterfaced><NetworkedCompNr>0</NetworkedCompNr>"
    "<IsOriginal>True</IsOriginal><NetBiosName>SHACK</NetBiosName><IsRunQSO>0</IsRunQSO><StationName>SHACK</"
    "StationName>"
    "<ID>4e0d8a4fb1c24f1c8d2f0e8a8c1a9b7d</ID><IsClaimedQso>1</IsClaimedQso></contactinfo>";
const std::string kJSON =
    R"({"callsign":"JA1XYZ","grid":"PM95","band":"20m","mode":"FT8","frequency":14074000,"rst_sent":"-10","rst_received":"-12","name":"Taro"})";
const std::string kKeyValue = "CALL=JA1XYZ;GRID=PM95;BAND=20m;MODE=FT8;FREQ=14.074;RST_SENT=-10;RST_RCVD=-12;NAME=Taro";
// The number in each tag is the length of its value and must change with it: "peers test QSO" is
// 14 characters, hence comment:14.
const std::string kADIF =
    "<call:6>VK2DEF <gridsquare:4>QF56 <mode:3>FT8 <rst_sent:3>-07 <rst_rcvd:3>-10 <qso_date:8>20261217 "
    "<time_on:6>095518 <qso_date_off:8>20261217 <time_off:6>095518 <band:3>20m <freq:9>14.075000 "
    "<station_callsign:5>K1ABC <my_gridsquare:6>FN42hn <tx_pwr:3>100 <comment:14>peers test QSO <name:4>Hans <eor>";

// F is deduced from the argument, so a decoder passed by name must not be overloaded, and one
// needing more than the datagram has to be wrapped in a lambda.
template <class F>
void run(benchmark::State& state, const std::string& datagram, F decode) {
  // The result is a temporary destroyed within the iteration, so the time includes freeing the
  // decoded data as well as building it.
  for (auto _ : state) benchmark::DoNotOptimize(decode(datagram));
  // One iteration decodes one datagram, so items per second reads directly as datagrams per
  // second.
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(datagram.size()));
  state.SetLabel(std::to_string(datagram.size()) + " bytes");
}

void BM_wsjtx_status_decode(benchmark::State& s) { run(s, kStatus, lumivar::parseWSJTX); }
void BM_wsjtx_decode_message_decode(benchmark::State& s) { run(s, kDecode, lumivar::parseWSJTX); }
void BM_n1mm_contactinfo_decode(benchmark::State& s) { run(s, kContactInfo, lumivar::parseN1MM); }
void BM_generic_json_decode(benchmark::State& s) { run(s, kJSON, lumivar::parseGenericLoggerPayload); }
// Same entry point as the JSON case, so the two differ only by payload.
void BM_generic_keyvalue_decode(benchmark::State& s) { run(s, kKeyValue, lumivar::parseGenericLoggerPayload); }
void BM_adif_record_decode(benchmark::State& s) { run(s, kADIF, lumivar::parseADIFLastRecord); }
// The whole listener path short of the socket: dispatch by port, decode, keep the raw text.
void BM_flexible_adif_datagram(benchmark::State& s) {
  // Uses the same record as BM_adif_record_decode, so the gap between the two is what dispatch
  // adds.
  run(s, kADIF, [](const std::string& d) { return lumivar::decodeDatagram("log4om", d); });
}

// Same-run reference: the least any decoder does per datagram (copy it, make a one-member map).
void BM_reference_copy_and_map(benchmark::State& s) {
  // The copy grows with the payload, so this floor compares most directly with the N1MM case,
  // which uses the same text.
  run(s, kContactInfo, [](const std::string& d) {
    nlohmann::json m = nlohmann::json::object();
    m["raw"] = std::string(d);
    return m;
  });
}

// Benchmarks run in the order they are registered, which puts the reference first.
BENCHMARK(BM_reference_copy_and_map);
BENCHMARK(BM_wsjtx_status_decode);
BENCHMARK(BM_wsjtx_decode_message_decode);
BENCHMARK(BM_n1mm_contactinfo_decode);
BENCHMARK(BM_generic_json_decode);
BENCHMARK(BM_generic_keyvalue_decode);
BENCHMARK(BM_adif_record_decode);
BENCHMARK(BM_flexible_adif_datagram);

}  // namespace

BENCHMARK_MAIN();
