/*
 * Copies one environment setting into an owned string.
 */
#include "cluster/cluster_trust.hpp"

#include <cstdlib>

namespace lumivar {

std::string extraCAFile() {
  const char* v = std::getenv("LUMIVAR_CA_FILE");
  // getenv gives null when unset, which std::string must not receive.
  return v ? std::string(v) : std::string();
}

}  // namespace lumivar
