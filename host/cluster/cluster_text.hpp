// Text that crosses the cluster connection: received lines made fit to show and store, and the lines
// the host sends built so that one setting or request can never become several lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumivar {

/** A received line as the host keeps it: telnet negotiation (IAC sequences, which some nodes send
 *  around their prompts) removed, and the rest as valid UTF-8, each invalid byte replaced by U+FFFD. */
std::string cleanClusterLine(std::string_view raw);

/** The post-login text cut into commands at every line feed and ";", each trimmed, empty ones dropped. */
std::vector<std::string> splitPostLogin(std::string_view text);

/** True when the text is valid UTF-8 with no control character: none of C0 (tab included), DEL, C1
 *  (U+0080-U+009F, NEL among them), nor the line and paragraph separators U+2028 and U+2029. What
 *  the host sends to log in must be one line of text to every node, whatever it takes for a break. */
bool isPrintableText(std::string_view text);

/** True when the text holds a carriage return or a line feed. */
bool hasLineBreak(std::string_view text);

}  // namespace lumivar
