#include "cluster/cluster_text.hpp"

#include <gtest/gtest.h>

namespace lumivar {
namespace {

TEST(ClusterText, ReceivedLinesBecomeValidUTF8WithoutTelnetCommands) {
  const std::pair<std::string, std::string> cases[] = {
      {"DX de W3LPL: 14025.0 JA1ABC", "DX de W3LPL: 14025.0 JA1ABC"},
      {"Gr\xC3\xBC\xC3\x9F aus M\xC3\xBCnchen", "Gr\xC3\xBC\xC3\x9F aus M\xC3\xBCnchen"},  // valid UTF-8 stays
      {"M\xFCller", "M\xEF\xBF\xBDller"},                                                  // a Latin-1 byte
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                                            // overlong form
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},                            // UTF-16 surrogate
      {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},            // past U+10FFFF
      {"end \xE2\x82", "end \xEF\xBF\xBD\xEF\xBF\xBD"},                                    // cut short
      {"\xFF\xFB\x01password: ", "password: "},  // IAC WILL ECHO before a prompt
      {"login:\xFF\xF9", "login:"},              // IAC GA after it
      {"\xFF\xFA\x18\x01\xFF\xF0"
       "call: ",
       "call: "},  // subnegotiation
      {"a\xFF\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},  // an escaped 0xFF data byte
      {"tail\xFF", "tail"},
  };
  for (const auto& [raw, want] : cases) EXPECT_EQ(cleanClusterLine(raw), want) << raw;
}

TEST(ClusterText, PostLoginCommandsSplitAtLineFeedsAndSemicolons) {
  EXPECT_EQ(splitPostLogin(" set/dxgrid ;sh/dx 10\r\n\n;;  set/skimmer "),
            (std::vector<std::string>{"set/dxgrid", "sh/dx 10", "set/skimmer"}));
  EXPECT_TRUE(splitPostLogin(" ; \n ").empty());
  // A carriage return inside a piece survives the split: the settings check refuses it.
  EXPECT_TRUE(hasLineBreak(splitPostLogin("sh/dx\rbye").at(0)));
}

}  // namespace
}  // namespace lumivar

namespace lumivar {
namespace {

TEST(ClusterText, LoginTextsArePrintableOnly) {
  const std::pair<std::string, bool> cases[] = {
      {"K1ABC", true},
      {"K1ABC-2 / Grüße ✓", true},
      {"", true},
      {"K1ABC\r\nSH/DX", false},
      {std::string("K1\0ABC", 6), false},
      {"K1\tABC", false},
      {"K1\x7F", false},
      {"K1\xC2\x85"
       "ABC",
       false},  // U+0085 NEXT LINE
      {"K1\xE2\x80\xA8"
       "ABC",
       false},                    // U+2028 LINE SEPARATOR
      {"K1\xE2\x80\xA9", false},  // U+2029
      {"K1\xFF", false},          // not UTF-8
      {"K1\xC0\x8A", false},      // an overlong line feed
      {"K1\xE2\x80", false},      // cut short
  };
  for (const auto& [text, printable] : cases) EXPECT_EQ(isPrintableText(text), printable) << text;
}

}  // namespace
}  // namespace lumivar
