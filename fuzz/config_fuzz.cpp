// Configuration files come from disk and may be damaged or hand-edited: decoding must give a value or
// an error, never a crash, and whatever decodes must encode again and decode back to the same record
// (a save followed by a start must not change or lose a setting).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "config/config_json.hpp"
#include "config/secret.hpp"

namespace {

void require(bool ok, const char* what, const std::string& text) {
  if (ok) return;
  std::fprintf(stderr, "config round trip: %s\nencoded text:\n%s\n", what, text.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto decoded = lumivar::decodeConfigJSON(text);
  if (decoded) {
    std::string encoded =
        lumivar::configToJSON(decoded->values).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    auto again = lumivar::decodeConfigJSON(encoded);
    require(static_cast<bool>(again), "the encoded record does not decode", encoded);
    require(again->values == decoded->values, "the encoded record decodes to another record", encoded);
  }
  (void)lumivar::base64Decode(std::string(text));
  return 0;
}
