/*
 * Passes cluster contact on to the shared internet evidence as "dxcluster".
 */
#include "cluster/cluster_evidence.hpp"

#include "services/network_evidence.hpp"

namespace lumivar {

void touchClusterService(appRuntime& rt) { touchInternetService(rt, "dxcluster"); }

}  // namespace lumivar
