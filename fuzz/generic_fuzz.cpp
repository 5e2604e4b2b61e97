// The generic UDP port takes JSON, key=value or plain text, and the flexible logger ports anything
// (WSJT-X, ADIF, XML, text): every payload decodes to valid UTF-8 data without a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "integrations/datagram_dispatch.hpp"
#include "integrations/logger_contact.hpp"
#include "integrations/payload_decoders.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto generic = lumivar::parseGenericLoggerPayload(bytes);
  (void)generic.dump();
  if (auto c = lumivar::normalizeLoggerContact(generic)) (void)c->dump();
  auto flexible = lumivar::decodeDatagram("hrd", bytes);
  (void)flexible.data.dump();
  (void)nlohmann::json(flexible.raw).dump();
  return 0;
}
