#include "launch/offline_place_script.hpp"

#include <openssl/evp.h>

#include <algorithm>

namespace lumivar {

std::string offlinePlaceScript(std::string_view bytes) {
  constexpr std::string_view kHead =
      "// Offline place database (GeoNames cities1000, CC BY 4.0): the bytes of places.bin, base64.\n"
      "window.ORVEX_PLACE_BYTES = \"";
  constexpr std::string_view kTail = "\";\n";
  std::string out;
  // EVP_EncodeBlock writes 4 characters per 3 bytes and a terminating NUL.
  const size_t encoded = 4 * ((bytes.size() + 2) / 3);
  out.resize(kHead.size() + encoded + 1);
  out.replace(0, kHead.size(), kHead);
  // Encoded a block at a time: EVP_EncodeBlock takes an int length.
  constexpr size_t kBlock = 3 * (1 << 20);
  size_t at = kHead.size();
  for (size_t from = 0; from < bytes.size(); from += kBlock) {
    size_t n = std::min(kBlock, bytes.size() - from);
    at += static_cast<size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data() + at),
                                              reinterpret_cast<const unsigned char*>(bytes.data() + from),
                                              static_cast<int>(n)));
  }
  out.resize(at);
  out += kTail;
  return out;
}

}  // namespace lumivar
