/*
 * Checks the size limits on event payloads, first on single texts and then through the whole path
 * from datagram to decoder, event log and status reply. Sizes are measured as written in JSON,
 * since escapes can make a short text long.
 */
#include "integrations/event_bounds.hpp"

#include <gtest/gtest.h>

#include "integrations/datagram_dispatch.hpp"
#include "server/app_runtime.hpp"
#include "server/server_endpoints.hpp"

namespace lumivar {
namespace {

using nlohmann::json;

// Takes off the two enclosing quotes, leaving the escaped length of the text alone.
size_t asJSON(const std::string& s) { return json(s).dump(-1, ' ', false, json::error_handler_t::replace).size() - 2; }

TEST(EventBounds, TextsAreCutWholeCharactersWithinTheirJSONSize) {
  struct Case {
    const char* name;
    std::string text;
    bool cut;
  };
  const Case cases[] = {
      {"short text kept", "CQ K1ABC FN42", false},
      {"exactly the limit kept", std::string(kEventRawLimit, 'a'), false},
      {"one byte over", std::string(kEventRawLimit + 1, 'a'), true},
      {"control bytes count as their escapes", std::string(kEventRawLimit / 2, '\x01'), true},
      {"quotes count double", std::string(kEventRawLimit, '"'), true},
      {"multi-byte characters are not split",
       std::string(1, 'x') +
           [] {
             // The mark for 3001 bytes takes 26, leaving 2022: the x and 673 of these characters
             // fill 2020. Without the x, 674 would fill 2022 exactly and a cut by bytes would
             // split nothing.
             std::string s;
             for (int i = 0; i < 1000; ++i) s += "\xE2\x82\xAC";  // €
             return s;
           }(),
       true},
  };
  for (const auto& c : cases) {
    std::string out = cutEventText(c.text, kEventRawLimit);
    EXPECT_LE(asJSON(out), kEventRawLimit) << c.name;
    EXPECT_EQ(out == c.text, !c.cut) << c.name;
    if (!c.cut) continue;
    std::string mark = " … [cut from " + std::to_string(c.text.size()) + " bytes]";
    ASSERT_GE(out.size(), mark.size()) << c.name;
    EXPECT_EQ(out.substr(out.size() - mark.size()), mark) << c.name;
    std::string kept = out.substr(0, out.size() - mark.size());
    EXPECT_EQ(c.text.compare(0, kept.size(), kept), 0) << c.name;
    // By default dump() throws on invalid UTF-8, so a split character fails here too.
    EXPECT_EQ(json(kept).dump().find("\\ufffd"), std::string::npos) << c.name;  // valid UTF-8 throughout
  }
}

TEST(EventBounds, AFloodOfLargeDatagramsKeepsTheLogAndTheStatusSmall) {
  appRuntime rt("integration", defaultConfig(), "");
  // A text datagram of 64 KiB, a JSON object with one huge member, and one with thousands of small ones.
  std::string bigObject = R"({"call":"K1ABC","note":")" + std::string(60000, 'n') + R"("})";
  std::string manyMembers = "{";
  // Numbers cannot be shortened as texts can, so this object has to lose whole members.
  for (int i = 0; i < 4000; ++i) manyMembers += (i ? "," : "") + std::string("\"k") + std::to_string(i) + "\":1";
  manyMembers += "}";
  // The order matters: the checks at the end expect the big object second to last in the log and
  // the many members last.
  const std::string datagrams[] = {std::string(65507, 'x'), bigObject, manyMembers};
  // 200 rounds of three make 600 events, more than the 500 the log keeps.
  for (int round = 0; round < 200; ++round) {
    for (const auto& bytes : datagrams) {
      decodedDatagram d = decodeDatagram("generic_udp", bytes);
      rt.addEvent("", "generic_udp", d.type, std::move(d.data), d.raw);
    }
  }
  auto status = statusSnapshot(rt).dump();
  // 100 events of at most 2048 + 4096 bytes of payload come to 614400 bytes, which leaves room for
  // the other fields.
  EXPECT_LT(status.size(), 1u << 20);
  std::shared_lock lock(rt.mu);
  for (const auto& e : rt.events) {
    EXPECT_LE(asJSON(e.raw), kEventRawLimit);
    EXPECT_LE(e.data.dump().size(), kEventDataLimit);
  }
  // What a contact needs survives the cut.
  const auto& last = rt.events[rt.events.size() - 2];
  EXPECT_EQ(last.data.value("call", ""), "K1ABC");
  EXPECT_EQ(rt.events.back().data.value("truncated", false), true);
}

}  // namespace
}  // namespace lumivar
