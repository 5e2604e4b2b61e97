// Socket options whose names differ between operating systems.
#pragma once

#include <cstdint>

namespace lumivar::platform {

/** Options for a listening socket: the address may be reused after a restart (TIME_WAIT), but a port
 *  another process is listening on stays taken, so a second instance notices the first. */
void setListenerSocketOptions(std::intptr_t socketHandle);

}  // namespace lumivar::platform
