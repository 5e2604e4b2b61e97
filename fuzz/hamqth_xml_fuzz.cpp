// HamQTH XML replies come from outside: any bytes give a record of trimmed, valid UTF-8 texts and a
// lookup reply that serialises (nlohmann's strict dump throws on bad UTF-8), never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "callbook/callbook_records.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto doc = lumivar::parseXMLRecord(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!doc) return 0;
  auto reply = lumivar::readHamQTHReply(*doc);
  (void)lumivar::hamqthLookupResult(reply.Search, "2024-05-01T12:00:00Z").dump();
  return 0;
}
