// The N3FJP API stream: any bytes, cut into chunks of any size, give command blocks of valid UTF-8
// and their events, or the 64 KiB give-up, never a crash; the pending text stays bounded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "integrations/logger_contact.hpp"
#include "integrations/n3fjp_protocol.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the chunk size, as TCP would cut the stream.
  size_t chunk = static_cast<size_t>(data[0]) * 37 + 1;
  std::string_view stream(reinterpret_cast<const char*>(data) + 1, size - 1);
  lumivar::n3fjpBlockReader reader;
  std::vector<std::string> blocks;
  for (size_t at = 0; at < stream.size(); at += chunk) {
    blocks.clear();
    (void)reader.append(stream.substr(at, chunk), blocks);
    if (reader.pendingSize() >= lumivar::kN3FJPPendingLimit) std::abort();
    for (const auto& b : blocks) {
      auto p = lumivar::parseN3FJPCommand(b);
      (void)p.data.dump();
      if (auto c = lumivar::normalizeLoggerContact(p.data)) (void)c->dump();
    }
  }
  return 0;
}
