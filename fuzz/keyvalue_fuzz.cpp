// key=value and key: value items as loggers and bridges send them: any bytes split without a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "integrations/payload_decoders.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto items = lumivar::parseKeyValueItems(bytes);
  for (const auto& [k, v] : items) {
    if (k.size() > size || v.size() > size) __builtin_trap();
  }
  return 0;
}
