// Addresses in texts the operator or the log sees. Callbook requests carry user names and passwords in
// their query strings, so no error text or log line may repeat an address as it was sent.
#pragma once

#include <string>
#include <string_view>

namespace lumivar {

/** The address with every query value replaced by "***" (the keys stay, so the text still says what
 *  was asked), any user:password@ part and any fragment removed. Text that is not an http(s) address
 *  is returned unchanged. */
std::string redactURL(std::string_view url);

/** The text with every http:// or https:// address in it redacted as redactURL does. */
std::string redactURLsIn(std::string_view text);

}  // namespace lumivar
