// QRZ XML replies come from outside: any bytes give a record of trimmed, valid UTF-8 texts and a lookup
// reply that serialises (nlohmann's strict dump throws on bad UTF-8), never a crash. The same bytes
// as a typed callsign give lookup candidates.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "callbook/callbook_records.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)lumivar::callsignLookupCandidates(bytes.substr(0, 64));
  auto doc = lumivar::parseXMLRecord(bytes);
  if (!doc) return 0;
  auto reply = lumivar::readQRZReply(*doc);
  (void)lumivar::qrzLookupResult(reply.Callsign, "2024-05-01T12:00:00Z").dump();
  return 0;
}
