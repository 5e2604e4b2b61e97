#include "cluster/cluster_evidence.hpp"

#include "server/app_runtime.hpp"

namespace lumivar {

// The shared network-evidence call (touchInternetService of the outbound HTTP client) will replace
// these two stamps with the same effect.
void touchClusterService(appRuntime& rt) {
  rt.touch("dxcluster");
  rt.touch("internet");
}

}  // namespace lumivar
