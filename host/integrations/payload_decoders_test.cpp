#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "integrations/adif_reader.hpp"
#include "integrations/n1mm_decoder.hpp"
#include "integrations/payload_decoders.hpp"
#include "support/wsjtx_encoder.hpp"

namespace lumivar {
namespace {

using nlohmann::json;

TEST(N1MM, EveryRootTypeKeepsItsSpellingAndTheRecordedFields) {
  struct Case {
    const char* xml;
    const char* type;
    json data;
  };
  const Case cases[] = {
      {"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<contactinfo><app>N1MM</app><contestname>CQWWSSB</contestname>"
       "<timestamp>2024-05-01 18:04:09</timestamp><mycall>K1ABC</mycall><band>14</band><rxfreq>1407400</rxfreq>"
       "<txfreq>1407400</txfreq><operator></operator><mode>USB</mode><call>dl1abc</call><gridsquare>JO62</gridsquare>"
       "<exchange1>14</exchange1></contactinfo>",
       "contactinfo",
       {{"root", "contactinfo"},
        {"contestname", "CQWWSSB"},
        {"timestamp", "2024-05-01 18:04:09"},
        {"mycall", "K1ABC"},
        {"band", "14"},
        {"rxfreq", "1407400"},
        {"txfreq", "1407400"},
        {"mode", "USB"},
        {"call", "dl1abc"},
        {"gridsquare", "JO62"}}},
      {"<contactreplace><call>W1AW</call><Band>7</Band></contactreplace>",
       "contactreplace",
       {{"root", "contactreplace"}, {"call", "W1AW"}, {"band", "7"}}},
      {"<contactdelete><call>W1AW</call></contactdelete>",
       "contactdelete",
       {{"root", "contactdelete"}, {"call", "W1AW"}}},
      {"<RadioInfo><Freq>1407400</Freq><TXFreq>1407400</TXFreq><Mode>CW</Mode><IsRunning>False</IsRunning></RadioInfo>",
       "RadioInfo",
       {{"root", "RadioInfo"}, {"freq", "1407400"}, {"txfreq", "1407400"}, {"mode", "CW"}}},
      {"<lookupinfo><call>JA1XYZ</call><grid>PM95</grid></lookupinfo>",
       "lookupinfo",
       {{"root", "lookupinfo"}, {"call", "JA1XYZ"}, {"grid", "PM95"}}},
      {"<spot><dxcall>VK2DEF</dxcall><frequency>14074.0</frequency></spot>",
       "spot",
       {{"root", "spot"}, {"frequency", "14074.0"}}},
      {"<AppInfo><dbname>x.s3db</dbname></AppInfo>", "AppInfo", {{"root", "AppInfo"}}},
      {"not xml at all", "xml", json::object()},
      {"", "xml", json::object()},
  };
  for (const auto& c : cases) {
    auto p = parseN1MM(c.xml);
    EXPECT_EQ(p.type, c.type) << c.xml;
    EXPECT_EQ(p.data, c.data) << c.xml;
  }
}

TEST(N1MM, DamagedXMLGivesWhatWasReadAndNothingExpands) {
  // Cut mid-element: the fields before the cut stand.
  auto cut = parseN1MM("<contactinfo><call>K1ABC</call><band>20</band><mode>C");
  EXPECT_EQ(cut.type, "contactinfo");
  EXPECT_EQ(cut.data["call"], "K1ABC");
  EXPECT_EQ(cut.data["band"], "20");
  // Cut inside a two-byte character, in a name or a text: what is left is still valid UTF-8.
  for (const char* text : {"jo\x9c<\xd9", "<r><call>K1\xC3\x99", "<\xC3\x99"}) {
    EXPECT_NO_THROW((void)parseN1MM(text).data.dump()) << text;
  }
  // A later element of the same name wins; text is made valid UTF-8.
  auto twice = parseN1MM(
      "<r><call>A1A</call><x><call>B\xFF"
      "2B</call></x></r>");
  EXPECT_EQ(twice.data["call"],
            "B\xEF\xBF\xBD"
            "2B");
  // A DOCTYPE's entities are never declared, let alone expanded (no "billion laughs", no files).
  auto doctype = parseN1MM(
      "<!DOCTYPE r [<!ENTITY a \"AAAAAAAAAA\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
      "<!ENTITY f SYSTEM \"file:///etc/passwd\">]><r><call>&b;&f;K1</call></r>");
  EXPECT_EQ(doctype.type, "r");
  EXPECT_FALSE(doctype.data.contains("call") &&
               doctype.data["call"].get<std::string>().find("AAAA") != std::string::npos);
  // 64 KB of "[" (inside a DOCTYPE or not) and a datagram nested thousands deep finish at once.
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(parseN1MM("<!DOCTYPE r " + std::string(65000, '[')).type, "xml");
  EXPECT_EQ(parseN1MM(std::string(65000, '[')).type, "xml");
  std::string deep;
  for (int i = 0; i < 20000; ++i) deep += "<a>";
  EXPECT_EQ(parseN1MM(deep + "<call>K1ABC</call>").data["call"], "K1ABC");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST(GenericPayload, JSONKeyValueAndPlainText) {
  struct Case {
    std::string payload;
    json data;
  };
  const Case cases[] = {
      {R"({"Call ":"K1ABC","frequency":14074,"grid":null,"nested":{"A":1}})",
       {{"call", "K1ABC"}, {"frequency", 14074.0}, {"grid", nullptr}, {"nested", {{"A", 1}}}}},
      {"CALL=K1ABC; GRID = FN42 ", {{"call", "K1ABC"}, {"grid", "FN42"}}},
      {"call: W1AW\r\nmode=FT8|band=20m\nnote", {{"call", "W1AW"}, {"mode", "FT8"}, {"band", "20m"}}},
      {"url=http://x:80/a;call=A1=B", {{"url", "http://x:80/a"}, {"call", "A1=B"}}},
      {"call=A;call=B", {{"call", "B"}}},
      {"  hello world  ", {{"text", "hello world"}}},
      {"[1,2,3]", {{"text", "[1,2,3]"}}},
      {"caf\xE9=1", {{"caf\xEF\xBF\xBD", "1"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(parseGenericLoggerPayload(c.payload), c.data) << c.payload;
  // Generic JSON numbers are floating point, so the contact table reads 14074 as kilohertz.
  EXPECT_TRUE(parseGenericLoggerPayload(R"({"frequency":14074})")["frequency"].is_number_float());
  // Structure deeper than any logger sends is dropped rather than kept for later recursion.
  std::string deep = R"({"call":"K1ABC","x":)" + std::string(30000, '[') + std::string(30000, ']') + "}";
  auto d = parseGenericLoggerPayload(deep);
  EXPECT_EQ(d["call"], "K1ABC");
  EXPECT_EQ(d.size(), 2u);
}

TEST(FlexiblePayload, PicksTheDecoderByContent) {
  struct Case {
    std::string payload;
    std::string type;
    const char* key;
    json value;
  };
  const Case cases[] = {
      {lumivar::testing::encodeStatus({}).bytes(), "status", "dx_call", "JA1XYZ"},
      {"<call:5>K1ABC<gridsquare:4>FN42<eor>", "adif", "callsign", "K1ABC"},
      {"header <eoh> <CALL:4>W1AW <band:3>20m", "adif", "band", "20m"},
      {"<contactinfo><call>DL1ABC</call></contactinfo>", "contactinfo", "call", "DL1ABC"},
      {"<status><program>Win-Test</program></status>", "message", "text",
       "<status><program>Win-Test</program></status>"},
      {R"({"dx_call":"VK2DEF"})", "message", "dx_call", "VK2DEF"},
      {"call=G4ABC", "message", "call", "G4ABC"},
      {"<call:>", "message", "<call", ">"},
  };
  for (const auto& c : cases) {
    auto p = parseFlexibleLoggerPayload(c.payload);
    EXPECT_EQ(p.type, c.type) << c.payload;
    EXPECT_EQ(p.data[c.key], c.value) << c.payload;
  }
}

TEST(ADIF, LastRecordAndFieldRules) {
  const std::string file =
      "Exported by a logger <adif_ver:5>3.1.4 <EOH>\n"
      "<CALL:5>K1ABC <GRIDSQUARE:4>FN42 <FREQ:6>14.074 <RST_RCVD:3>-10 <EOR>\n"
      "<call:4>W1AW <gridsquare:4>FN31 <comment:7>a <b> c <rst_sent:3>599 <eor>\n";
  auto second = parseADIFLastRecord(file);
  EXPECT_EQ(second, (json{{"callsign", "W1AW"}, {"grid", "FN31"}, {"notes", "a <b> c"}, {"rst_out", "599"}}));
  // A half-written third record counts; a header alone is no record.
  EXPECT_EQ(parseADIFLastRecord(file + "<call:6>VK2DEF <band:3>20m")["callsign"], "VK2DEF");
  EXPECT_EQ(parseADIFLastRecord("<programid:6>WSJT-X <eoh>"), json::object());
  EXPECT_EQ(parseADIFLastRecord(""), json::object());

  struct Case {
    std::string text;
    json record;
  };
  const Case cases[] = {
      // Lengths count characters, so a name with accents reads back whole.
      {"<name:7>Zo\xC3\xAB Ren <call:4>F1ZZ", {{"name", "Zo\xC3\xAB Ren"}, {"callsign", "F1ZZ"}}},
      {"<name:2>\xE6\x9D\xB1\xE4\xBA\xAC<eor>", {{"name", "\xE6\x9D\xB1\xE4\xBA\xAC"}}},
      // An invalid byte counts as one character (and reads as U+FFFD).
      {"<name:3>A\xFF"
       "B<call:2>K1",
       {{"name",
         "A\xEF\xBF\xBD"
         "B"},
        {"callsign", "K1"}}},
      // Length 0, no length, a length past the end, a huge length: the field is skipped.
      {"<call:0><band:3>40m<mode>CW<qth:99>Paris", {{"band", "40m"}}},
      {"<call:99999999999999999999>K1ABC<band:2>80", {{"band", "80"}}},
      // Data types after the length, and a tag shaped like one without a length.
      {"<freq:5:N>7.074<call:4:S:X>G4AB<mode:5x>FT8", {{"frequency", "7.074"}, {"callsign", "G4AB"}}},
      // A value may hold "<" and ">" without harm.
      {"<comment:9><eor></x><call:2>K2", {{"notes", "<eor></x>"}, {"callsign", "K2"}}},
      // The standard field wins over a non-standard one that has the new name.
      {"<callsign:3>BAD<call:4>GOOD", {{"callsign", "GOOD"}}},
      // A field given twice in one record: the later value is the record's.
      {"<call:4>K1AA<call:4>K2BB<eor>", {{"callsign", "K2BB"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(parseADIFLastRecord(c.text), c.record) << c.text;
}

TEST(ADIF, HostileTextStaysLinear) {
  auto start = std::chrono::steady_clock::now();
  std::string many;
  for (int i = 0; i < 8000; ++i) many += "<a:";
  std::string tags;
  for (int i = 0; i < 6000; ++i) tags += "<a:60000>\xE6\x9D\xB1";
  EXPECT_EQ(parseADIFLastRecord(many), json::object());
  EXPECT_EQ(parseADIFLastRecord(std::string(65000, '<')), json::object());
  EXPECT_EQ(parseADIFLastRecord(tags), json::object());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

}  // namespace
}  // namespace lumivar
