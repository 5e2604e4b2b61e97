// ADIF from a datagram or a watched log file: any text gives a record (or none) of valid UTF-8, in time
// linear in its size.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "integrations/adif_reader.hpp"
#include "integrations/logger_contact.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto record = lumivar::parseADIFLastRecord(text);
  (void)record.dump();
  if (auto c = lumivar::normalizeLoggerContact(record)) (void)c->dump();
  (void)lumivar::containsADIFTag(text);
  return 0;
}
