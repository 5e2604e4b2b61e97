// Network evidence from the cluster: every dial that succeeds and every line that arrives shows that the
// internet works. This one function is where the cluster reports it.
#pragma once

namespace lumivar {

class appRuntime;

/** Stamps the last contact of "dxcluster" and of "internet" with now. */
void touchClusterService(appRuntime& rt);

}  // namespace lumivar
