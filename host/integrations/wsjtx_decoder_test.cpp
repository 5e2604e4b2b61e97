/*
 * Drives the WSJT-X decoder with datagrams built by the support encoders and checks both the event
 * data and the truncated flag. A table covers the event for each kind of message, and further
 * tests cover number kinds, repaired text, null and oversized lengths, cuts at every offset, and
 * the date-time that precedes the fields of a logged contact. Most checks go through parseWSJTX;
 * those that need the truncated flag call decodeWSJTX, because the event data does not carry it.
 */
#include <gtest/gtest.h>

#include "integrations/wsjtx_decoder.hpp"
#include "support/wsjtx_encoder.hpp"

namespace lumivar {
namespace {

using namespace lumivar::testing;

TEST(WSJTX, EachMessageTypeDecodesToItsEvent) {
  struct Case {
    std::string name;
    std::string bytes;
    std::string type;
    nlohmann::json expect;  // members checked (the header's too)
  };
  // In "magic only" the reads past the end yield zero, so message type 0 picks the Heartbeat
  // handler and the result is an empty heartbeat, not "unknown". Only a wrong magic number or
  // fewer than four bytes gives "unknown".
  const Case cases[] = {
      {"heartbeat schema 2",
       encodeHeartbeat(2),
       "heartbeat",
       {{"schema", 2},
        {"message_type", 0},
        {"id", "WSJT-X"},
        {"max_schema", 3},
        {"version", "2.6.1"},
        {"revision", ""}}},
      {"status",
       encodeStatus({}).bytes(),
       "status",
       {{"dial_frequency_hz", 14074000},
        {"mode", "FT8"},
        {"dx_call", "JA1XYZ"},
        {"report", "-15"},
        {"tx_mode", "FT8"},
        {"tx_enabled", false},
        {"transmitting", false},
        {"decoding", true},
        {"rx_df_hz", 1500},
        {"tx_df_hz", 1000},
        {"de_call", "K1ABC"},
        {"de_grid", "FN42hn"},
        {"dx_grid", "PM95"}}},
      // Transmitting with Tx enabled off (a tune): the two flags are told apart.
      {"status while tuning",
       encodeStatus({.txEnabled = false, .transmitting = true}).bytes(),
       "status",
       {{"tx_enabled", false}, {"transmitting", true}, {"decoding", true}}},
      {"decode",
       encodeDecode("CQ DL1ABC JO62", -21).bytes(),
       "decode",
       {{"new", true},
        {"time_msec", 33300000},
        {"snr_db", -21},
        {"delta_time_s", 0.2},
        {"delta_frequency_hz", 1000},
        {"message", "CQ DL1ABC JO62"},
        {"off_air", true}}},
      {"qso logged",
       encodeQSOLogged().bytes(),
       "qso_logged",
       {{"dx_call", "VK2DEF"}, {"dx_grid", "QF56"}, {"frequency_hz", 14075000}, {"mode", "FT8"}, {"name", "Hans"}}},
      {"close", encodeHeader(6).bytes(), "close", {{"schema", 3}, {"message_type", 6}, {"id", "WSJT-X"}}},
      {"logged ADIF", encodeHeader(12).utf8("<call:6>VK2DEF <eor>").bytes(), "logged_adif", {{"message_type", 12}}},
      {"unknown type 99",
       encodeHeader(99, 7, "JTDX").u32(5).bytes(),
       "type_99",
       {{"schema", 7}, {"message_type", 99}, {"id", "JTDX"}}},
      {"magic only",
       std::string("\xAD\xBC\xCB\xDA", 4),
       "heartbeat",
       {{"schema", 0}, {"message_type", 0}, {"id", ""}, {"version", ""}}},
      {"JSON on the WSJT-X port",
       R"({"call":"K1ABC"})",
       "unknown",
       {{"bytes", 16}, {"note", "not a recognized WSJT-X network message"}}},
      {"three bytes", "\xAD\xBC\xCB", "unknown", {{"bytes", 3}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = parseWSJTX(c.bytes);
    EXPECT_EQ(p.type, c.type);
    // Only the listed members are compared, so a case may leave some out. A member missing from
    // the payload is created as null by operator[] and then fails the comparison with the expected
    // value.
    for (const auto& [k, v] : c.expect.items()) EXPECT_EQ(p.data[k], v) << k;
  }
  // Ignored types carry the header and nothing else.
  EXPECT_EQ(parseWSJTX(encodeHeader(6).bytes()).data.size(), 3u);
  // The three members are schema, message_type and id; the ADIF text after the header is not
  // reported.
  EXPECT_EQ(parseWSJTX(encodeHeader(12).utf8("<call:6>VK2DEF <eor>").bytes()).data.size(), 3u);
}

// nlohmann::json compares numbers across signed, unsigned and floating kinds, so the table above
// would not notice a changed kind; this test asks for the kind itself.
TEST(WSJTX, ValuesKeepTheirKindsAndTextIsValidUTF8) {
  statusFields f;
  f.dxCall = "DL\xC3\xA9X";  // é
  // The literal is split because the \xFF escape would otherwise take in the digits 4 and 2 that
  // follow.
  f.deGrid =
      "FN\xFF"
      "42";  // a stray byte
  auto d = parseWSJTX(encodeStatus(f).bytes()).data;
  EXPECT_TRUE(d["dial_frequency_hz"].is_number_unsigned());
  EXPECT_TRUE(parseWSJTX(encodeDecode("x", -3).bytes()).data["snr_db"].is_number_integer());
  EXPECT_EQ(d["dx_call"], "DL\xC3\xA9X");
  EXPECT_EQ(d["de_grid"],
            "FN\xEF\xBF\xBD"
            "42");
}

TEST(WSJTX, NullAndOverlongTextsLeaveTheRestReadable) {
  // A null text is empty and the next field follows it.
  auto nullCall = encodeHeader(1).u64(7074000).utf8("FT8").null().utf8("-05").bytes();
  auto d = parseWSJTX(nullCall).data;
  EXPECT_EQ(d["dx_call"], "");
  EXPECT_EQ(d["report"], "-05");
  // A length past the end (here 0x7FFFFFFF) gives an empty member; the next field is read from the
  // bytes right after the length word.
  auto huge = encodeHeader(0)
                  .u32(3)
                  .u32(0x7FFFFFFF)
                  .raw(std::string("\0\0\0\x02"
                                   "r1",
                                   6))
                  .bytes();
  d = parseWSJTX(huge).data;
  EXPECT_EQ(d["version"], "");
  EXPECT_EQ(d["revision"], "r1");
  auto m = decodeWSJTX(huge);
  ASSERT_TRUE(m);
  // The body is 4 + 4 + 6 = 14 bytes and a heartbeat needs only 4 + 2 * 4 = 12, so the size check
  // alone would pass. The flag has to come from the reader having run short on the oversized
  // length.
  EXPECT_TRUE(m->truncated);
}

// Every prefix of every message decodes without harm; a member whose bytes all arrived has the value
// of the whole message, and a message cut before its last field counts as truncated (JTDX's Decode,
// which ends before the low-confidence and off-air flags, always does).
TEST(WSJTX, TruncatedAtEveryOffset) {
  statusFields jtdx;
  jtdx.jtdx = true;
  const qtStream messages[] = {
      encodeHeader(0, 2).u32(3).mark("max_schema").utf8("2.6.1").mark("version").utf8("abc").mark("revision"),
      encodeStatus({}),
      encodeStatus(jtdx),
      encodeDecode("K1ABC W9XYZ EN37"),
      encodeDecode("CQ TEST", 0, true),
      encodeQSOLogged(),
      encodeQSOLogged(2),
      encodeQSOLogged(3),
      encodeQSOLogged(3, "OffsetFromUtc")};
  for (const auto& msg : messages) {
    const std::string& all = msg.bytes();
    auto full = parseWSJTX(all);
    // The offset just past the last marked field; a cut before it must be reported as truncated.
    size_t lastField = msg.marks().back().second;
    SCOPED_TRACE(full.type);
    for (size_t n = 0; n <= all.size(); ++n) {
      auto part = parseWSJTX(std::string_view(all).substr(0, n));
      if (n < 4) {
        EXPECT_EQ(part.type, "unknown");
        continue;
      }
      // Magic, schema and type take 4 + 4 + 4 = 12 bytes. From there on the type is known, and the
      // payload has all its members even when their bytes are missing. The size is compared before
      // the loop below, since operator[] could add a missing member.
      if (n >= 12) {
        EXPECT_EQ(part.type, full.type) << n;
        EXPECT_EQ(part.data.size(), full.data.size()) << n;
      }
      for (const auto& [name, end] : msg.marks()) {
        if (end <= n) EXPECT_EQ(part.data[name], full.data[name]) << name << " at " << n;
      }
      auto rec = decodeWSJTX(std::string_view(all).substr(0, n));
      ASSERT_TRUE(rec);
      // The second half covers messages that are short even when whole, such as JTDX's Decode:
      // their flag stays set at every length.
      if (n >= 12) EXPECT_EQ(rec->truncated, n < lastField || decodeWSJTX(all)->truncated) << n;
    }
  }
}

// The date-time comes before every field that is kept, so stepping over one field too few or too
// many would shift all that follows. dx_call shows that the skip ended in the right place, and
// name, the last field read, that the whole record stayed aligned.
TEST(WSJTX, QSOLoggedStepsOverEveryTimeSpec) {
  for (uint8_t spec : {0, 1, 2, 3}) {
    for (std::string zone : {"Europe/Berlin", "OffsetFromUtc"}) {
      auto m = decodeWSJTX(encodeQSOLogged(spec, zone).bytes());
      ASSERT_TRUE(m);
      EXPECT_FALSE(m->truncated);
      auto d = wsjtxToPayload(*m).data;
      EXPECT_EQ(d["dx_call"], "VK2DEF") << int(spec) << zone;
      EXPECT_EQ(d["dx_grid"], "QF56");
      EXPECT_EQ(d["name"], "Hans");
    }
  }
}

}  // namespace
}  // namespace lumivar
