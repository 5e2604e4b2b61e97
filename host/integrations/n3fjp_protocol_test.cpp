/*
 * Checks the N3FJP wire functions, and the XML-RPC request and reply functions, on literal strings
 * without a socket. Reader tests feed the same bytes in different chunkings and expect the same
 * blocks; parser tests are tables of input and expected result. The XML-RPC cases share the
 * concern for escaping and for replies that are damaged or of an unexpected type.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "integrations/n3fjp_protocol.hpp"
#include "integrations/xmlrpc.hpp"

namespace lumivar {
namespace {

using nlohmann::json;

// Uses one reader for all chunks, so its leftover state is part of what is tested. Every append is
// expected to succeed; overflow tests call append directly.
std::vector<std::string> feed(n3fjpBlockReader& r, const std::vector<std::string>& chunks) {
  std::vector<std::string> blocks;
  for (const auto& c : chunks) EXPECT_TRUE(r.append(c, blocks)) << c;
  return blocks;
}

TEST(N3FJPBlockReader, CutsBlocksWhereverTheChunksBreak) {
  const std::string call = "<CMD><READRESPONSE><CONTROL>TXTENTRYCALL</CONTROL><VALUE>K1ABC</VALUE></CMD>";
  const std::string grid = "<CMD><READRESPONSE><CONTROL>TXTENTRYGRID</CONTROL><VALUE>FN42</VALUE></CMD>\r\n";
  {
    // The end tag split across two chunks: nothing until the second arrives.
    n3fjpBlockReader r;
    std::vector<std::string> blocks;
    // Three characters short, the chunk ends in "</C", and the next one brings "MD>".
    ASSERT_TRUE(r.append(call.substr(0, call.size() - 3), blocks));
    EXPECT_TRUE(blocks.empty());
    ASSERT_TRUE(r.append(call.substr(call.size() - 3), blocks));
    EXPECT_EQ(blocks, std::vector<std::string>{call});
    // Nothing may stay behind after a block that ends exactly with the chunk.
    EXPECT_EQ(r.pendingSize(), 0u);
  }
  {
    // Two blocks in one chunk, in order; the line break between them is not part of either.
    n3fjpBlockReader r;
    // The final CR LF has no block after it and stays pending, hence the expected grid block is
    // two characters shorter than what was sent.
    EXPECT_EQ(feed(r, {call + "\r\n" + grid}), (std::vector<std::string>{call, grid.substr(0, grid.size() - 2)}));
  }
  {
    // Byte by byte, and an end tag in lower case.
    n3fjpBlockReader r;
    std::string lower = "<cmd><calltabevent><call>W1AW</call></cmd>";
    std::vector<std::string> chunks;
    // With one character per chunk the tag is never seen whole in a chunk, so it is found only if
    // the reader goes back over its last five bytes.
    for (char c : lower + call) chunks.emplace_back(1, c);
    EXPECT_EQ(feed(r, chunks), (std::vector<std::string>{lower, call}));
  }
  {
    // Bytes that are not UTF-8 arrive as replacement characters.
    n3fjpBlockReader r;
    // 0xFF can occur nowhere in UTF-8; EF BF BD is the encoding of U+FFFD.
    EXPECT_EQ(feed(r, {"<CMD><X>\xff</X></CMD>"}), std::vector<std::string>{"<CMD><X>\xEF\xBF\xBD</X></CMD>"});
  }
}

TEST(N3FJPBlockReader, GivesUpOn64KiBWithoutAnEndTag) {
  n3fjpBlockReader r;
  std::vector<std::string> blocks;
  std::string chunk(8192, 'x');
  // Seven chunks make 57344 bytes, still below the limit. The eighth reaches 65536 exactly, which
  // shows that the limit itself already fails.
  for (int i = 0; i < 7; ++i) ASSERT_TRUE(r.append(chunk, blocks));
  EXPECT_EQ(r.append(chunk, blocks).message(), "N3FJP sent 64 KiB without </CMD>");
  EXPECT_TRUE(blocks.empty());
  // The failed reader starts empty, and the test goes on to use it again without building a new
  // one.
  EXPECT_EQ(r.pendingSize(), 0u);
  // Complete blocks in the chunk that overflows still come out first.
  Status st = r.append("<CMD><X>1</X></CMD>" + std::string(65536, 'x'), blocks);
  EXPECT_FALSE(st);
  // The block was handed over although the call failed, so callers must process blocks before
  // acting on the status.
  EXPECT_EQ(blocks, std::vector<std::string>{"<CMD><X>1</X></CMD>"});
  // A peer that keeps sending short blocks never trips the limit.
  n3fjpBlockReader steady;
  // 10000 blocks of 19 bytes are 190000 in total, nearly three times the limit, but each one
  // leaves the pending text empty.
  for (int i = 0; i < 10000; ++i) ASSERT_TRUE(steady.append("<CMD><X>1</X></CMD>", blocks));
}

TEST(N3FJPCommand, TypeFieldsAndTheControlValue) {
  struct Case {
    const char* block;
    const char* type;
    json data;
  };
  // Pairs to compare: a control with a value copies it under the control's name, one without gives
  // null, and a blank one adds no key. A root other than CMD keeps the type "command" although its
  // fields are still read.
  const Case cases[] = {
      // N3FJP leaves the inner element open: what came before the fault counts.
      {"<CMD><READRESPONSE><CONTROL>TXTENTRYCALL</CONTROL><VALUE>k1abc</VALUE></CMD>",
       "readresponse",
       {{"control", "TXTENTRYCALL"}, {"value", "k1abc"}, {"txtentrycall", "k1abc"}}},
      {"<CMD><READRESPONSE><CONTROL>TXTENTRYGRID</CONTROL></CMD>",
       "readresponse",
       {{"control", "TXTENTRYGRID"}, {"txtentrygrid", nullptr}}},
      {"<CMD><READBMFRESPONSE><BAND>20</BAND><MODE>SSB</MODE><MHZ> 14.250 </MHZ></CMD>",
       "readbmfresponse",
       {{"band", "20"}, {"mode", "SSB"}, {"mhz", "14.250"}}},
      {"<CMD><PROGRAMRESPONSE><PGM>N3FJP's Amateur Contact Log</PGM><VER>6.7</VER></CMD>",
       "programresponse",
       {{"pgm", "N3FJP's Amateur Contact Log"}, {"ver", "6.7"}}},
      {"<cmd><CallTabEvent><Call>W1AW</Call><Band>40</Band></CallTabEvent></cmd>",
       "calltabevent",
       {{"call", "W1AW"}, {"band", "40"}}},
      // Text one level deep is not a field; escapes are decoded; a blank control names nothing.
      {"<CMD>loose<X>a &amp; b</X></CMD>", "x", {{"x", "a & b"}}},
      {"<CMD><UPDATE><CONTROL> </CONTROL><VALUE>1</VALUE></CMD>", "update", {{"value", "1"}}},
      {"<OTHER><X>1</X></OTHER>", "command", {{"x", "1"}}},
      {"not xml", "command", json::object()},
      {"", "command", json::object()},
  };
  for (const auto& c : cases) {
    auto p = parseN3FJPCommand(c.block);
    EXPECT_EQ(p.type, c.type) << c.block;
    // Compares the whole object, so a surplus key fails as well as a missing one, and unreadable
    // input must give an empty object rather than null.
    EXPECT_EQ(p.data, c.data) << c.block;
  }
}

TEST(WriteBack, EscapesWhatTheOperatorTyped) {
  // One input holds every character that is replaced, with plain letters between them to show that
  // these pass unchanged.
  EXPECT_EQ(xmlEscape("a&b<c>d\"e'f\tg\nh\ri"), "a&amp;b&lt;c&gt;d&#34;e&#39;f&#x9;g&#xA;h&#xD;i");
  // CALLTAB comes right after the call and before the grid; the comparison fixes this order.
  EXPECT_EQ(n3fjpWriteBack("K1<X>", "FN42&"),
            "<CMD><UPDATE><CONTROL>TXTENTRYCALL</CONTROL><VALUE>K1&lt;X&gt;</VALUE></CMD>"
            "<CMD><ACTION><VALUE>CALLTAB</VALUE></CMD>"
            "<CMD><UPDATE><CONTROL>TXTENTRYGRID</CONTROL><VALUE>FN42&amp;</VALUE></CMD>\r\n");
  // Without a call the CALLTAB action goes too, so a grid alone does not trigger it.
  EXPECT_EQ(n3fjpWriteBack("", "FN42"), "<CMD><UPDATE><CONTROL>TXTENTRYGRID</CONTROL><VALUE>FN42</VALUE></CMD>\r\n");
  EXPECT_EQ(n3fjpWriteBack("W1AW", ""),
            "<CMD><UPDATE><CONTROL>TXTENTRYCALL</CONTROL><VALUE>W1AW</VALUE></CMD>"
            "<CMD><ACTION><VALUE>CALLTAB</VALUE></CMD>\r\n");
  // An escaped argument cannot close the element it is sent in.
  EXPECT_EQ(xmlRPCRequestBody("log.set_call", std::string("</string></value><x>")),
            "<?xml version=\"1.0\"?><methodCall><methodName>log.set_call</methodName><params><param><value><string>"
            "&lt;/string&gt;&lt;/value&gt;&lt;x&gt;</string></value></param></params></methodCall>");
  // No argument leaves out the params element altogether, unlike an empty string argument, which
  // is still an argument.
  EXPECT_EQ(xmlRPCRequestBody("log.get_call", std::nullopt),
            "<?xml version=\"1.0\"?><methodCall><methodName>log.get_call</methodName></methodCall>");
}

TEST(XMLRPCReply, FirstParameterByItsType) {
  // The line breaks and the tab around <value> check that layout between elements is not mistaken
  // for the value.
  auto reply = [](const std::string& value) {
    return "<?xml version=\"1.0\"?>\n<methodResponse><params><param>\n\t<value>" + value +
           "</value>\n</param></params></methodResponse>";
  };
  struct Case {
    std::string body;
    json value;
  };
  // Numbers that cannot be read whole become zero: "7x" gives 0, not 7, and 1e999, too large for a
  // double, gives 0.0. Of the two booleans only "1" is true; the word "true" gives false. An empty
  // string element followed by a double yields the double, and a reply without parameters yields
  // an empty text, not an error.
  const Case cases[] = {
      {reply("<string>K1ABC</string>"), "K1ABC"},
      {reply("fldigi 4.1.23"), "fldigi 4.1.23"},  // untyped, as FLDigi writes texts
      {reply(""), ""},
      {reply("  K1&amp;&lt;X \n"), "K1&<X"},
      {reply("<double>14070000.000000</double>"), 14070000.0},
      {reply("<double>junk</double>"), 0.0},
      {reply("<double>1e999</double>"), 0.0},
      {reply("<int>-5</int>"), -5},
      {reply("<i4>7</i4>"), 7},
      {reply("<int>7x</int>"), 0},
      {reply("<boolean>1</boolean>"), true},
      {reply("<boolean>true</boolean>"), false},
      {reply("<string></string><double>2.5</double>"), 2.5},
      {"<methodResponse><params></params></methodResponse>", ""},
      {"<methodResponse/>", ""},
  };
  for (const auto& c : cases) {
    auto v = parseXMLRPCResponse(c.body);
    // Asserted before the value is read, because none of these odd replies may turn into an error.
    ASSERT_TRUE(v) << c.body << ": " << v.message();
    EXPECT_EQ(*v, c.value) << c.body;
  }
}

TEST(XMLRPCReply, FaultsAndDamagedReplies) {
  EXPECT_EQ(parseXMLRPCResponse("<methodResponse><fault><value><struct/></value></fault></methodResponse>").message(),
            "XML-RPC fault");
  // Well-formed XML with another root is an error, so a web page is not taken for an empty reply
  // the way <methodResponse/> is.
  EXPECT_EQ(parseXMLRPCResponse("<html><body>busy</body></html>").message(), "not an XML-RPC method response");
  for (const char* bad :
       {"", "<methodResponse><params>", "\xff\xfe<",
        "<!DOCTYPE x [<!ENTITY a SYSTEM \"file:///etc/passwd\">]><methodResponse>&a;</methodResponse>"}) {
    auto v = parseXMLRPCResponse(bad);
    // Both outcomes are allowed, since pugixml may accept or reject such input. Acceptance must
    // not bring in file content, and a refusal must name XML-RPC so the message tells its source.
    if (v) {
      // A document pugixml accepts must not have expanded the outside entity.
      EXPECT_EQ(v->dump().find("root:"), std::string::npos);
    } else {
      EXPECT_NE(v.message().find("XML-RPC"), std::string::npos) << v.message();
    }
  }
}

}  // namespace
}  // namespace lumivar
