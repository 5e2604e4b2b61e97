// N1MM+-style XML from the network: damaged, hostile or deeply nested XML gives what was read and
// valid UTF-8, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "integrations/logger_contact.hpp"
#include "integrations/n1mm_decoder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto p = lumivar::parseN1MM(bytes);
  (void)p.data.dump();
  if (auto c = lumivar::normalizeLoggerContact(p.data)) (void)c->dump();
  return 0;
}
