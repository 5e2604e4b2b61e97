// Network evidence from the cluster: every dial that succeeds and every line that arrives shows that the
// internet works. This one function is where the cluster reports it.
#pragma once

namespace lumivar {

class appRuntime;

/** Records the cluster as recent internet evidence (the last contact of "dxcluster" and "internet"). */
void touchClusterService(appRuntime& rt);

}  // namespace lumivar
