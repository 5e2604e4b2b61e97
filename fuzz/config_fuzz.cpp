// Configuration files come from disk and may be damaged or hand-edited: decoding must give a value or
// an error, never a crash, and whatever decodes must encode again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/config_json.hpp"
#include "config/secret.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto decoded = lumivar::decodeConfigJSON(text);
  if (decoded) {
    (void)lumivar::configToJSON(decoded->values).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  }
  (void)lumivar::base64Decode(std::string(text));
  return 0;
}
