// Shack-network access: whether other computers of the station network may open the interface, and
// the status sentence the operator sees about it.
#pragma once

#include <string>

#include "common/result.hpp"

namespace lumivar {

class appRuntime;

/** Records the status sentence, the ready flag and the remote address. */
void setShackNetworkStatus(appRuntime& rt, const std::string& sentence, bool ready, const std::string& remoteBind);

/** Re-applies shack-network access from the configuration; the error carries the status sentence. */
Status applyShackNetworkAccess(appRuntime& rt);

}  // namespace lumivar
