// Error texts of outbound requests (a library's message, a redirect's address from a server) are
// redacted before the operator or the log sees them, since callbook requests carry a user name and
// password. For any text: an address loses its user:password@ part, its fragment and every query
// value; redacting twice changes nothing more; and a callbook request's password, written in the
// middle of any text, never survives.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/text.hpp"
#include "services/url_redaction.hpp"

namespace {

using namespace lumivar;

void check(bool ok) {
  if (!ok) std::abort();
}

bool isHTTPAddress(std::string_view s) {
  return (s.size() >= 7 && equalFold(s.substr(0, 7), "http://")) ||
         (s.size() >= 8 && equalFold(s.substr(0, 8), "https://"));
}

constexpr std::string_view kSecret = "Pw7-Qx3-secret";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);

  std::string once = redactURL(text);
  check(redactURL(once) == once);
  if (!isHTTPAddress(text)) {
    check(once == text);
  } else {
    size_t start = once.find("://") + 3;
    size_t end = once.find_first_of("/?#", start);
    check(once.substr(start, end == std::string::npos ? std::string::npos : end - start).find('@') ==
          std::string::npos);
    check(once.find('#') == std::string::npos);
    if (size_t q = once.find('?'); q != std::string::npos) {
      for (size_t eq = once.find('=', q); eq != std::string::npos; eq = once.find('=', eq + 1)) {
        check(once.compare(eq + 1, 3, "***") == 0);
        eq += 3;
      }
    }
  }
  (void)redactURLsIn(text);

  // A callbook request inside a library's message, with any text before and after it.
  size_t cut = size / 2;
  std::string_view before = text.substr(0, cut);
  std::string_view after = text.substr(cut);
  if (before.find(kSecret) == std::string_view::npos && after.find(kSecret) == std::string_view::npos) {
    std::string message = std::string(before) + " https://K1ABC:" + std::string(kSecret) +
                          "@xmldata.qrz.example/xml/current/?username=K1ABC&password=" + std::string(kSecret) +
                          ";agent=lumivar " + std::string(after);
    check(redactURLsIn(message).find(kSecret) == std::string::npos);
  }
  return 0;
}
