// FLDigi's XML-RPC replies: any body gives a value that writes as JSON, or an error, never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "integrations/xmlrpc.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view body(reinterpret_cast<const char*>(data), size);
  auto value = lumivar::parseXMLRPCResponse(body);
  if (value) (void)value->dump();
  return 0;
}
