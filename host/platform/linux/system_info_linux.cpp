/*
 * Names the operating system and the processor architecture, the latter chosen at compile time
 * from the compiler's target macros.
 */
#include "platform/system_info.hpp"

namespace lumivar::platform {

const char* osName() { return "linux"; }

const char* archName() {
#if defined(__x86_64__)
  return "amd64";
#elif defined(__aarch64__)
  return "arm64";
#elif defined(__i386__)
  return "386";
#else
  return "unknown";
#endif
}

}  // namespace lumivar::platform
