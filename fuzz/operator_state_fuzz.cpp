// The page's workspace snapshot arrives as an HTTP body: storing it must give the stored form or an
// error, never a crash, and the stored form must store again unchanged (a reload followed by a save
// must not change the file).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "config/operator_state.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view body(reinterpret_cast<const char*>(data), size);
  auto stored = lumivar::encodeOperatorState(body);
  if (!stored) return 0;
  auto again = lumivar::encodeOperatorState(*stored);
  if (!again || *again != *stored) std::abort();
  return 0;
}
