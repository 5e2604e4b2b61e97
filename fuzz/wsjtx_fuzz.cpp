// WSJT-X datagrams come from any program on the station's network: decoding must never crash, and
// every text it produces must be valid UTF-8 (dump() throws on anything else).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "integrations/logger_contact.hpp"
#include "integrations/wsjtx_decoder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto p = lumivar::parseWSJTX(bytes);
  (void)p.data.dump();
  if (auto c = lumivar::normalizeLoggerContact(p.data)) (void)c->dump();
  return 0;
}
