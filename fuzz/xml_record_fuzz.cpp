// XML replies (callbooks, the update manifest) come from outside: parsing must give a tree or an error
// for any bytes, never a crash, however deep the nesting.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "services/xml_record.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto doc = lumivar::parseXMLRecord(std::string_view(reinterpret_cast<const char*>(data), size));
  if (doc) (void)doc->childText("Session");
  return 0;
}
