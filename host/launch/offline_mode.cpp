#include "launch/offline_mode.hpp"

namespace lumivar {

Status runOffline(const std::string&) { return Error{"Local / Offline Mode is not available in this build"}; }

}  // namespace lumivar
