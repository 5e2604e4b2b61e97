#include <sys/socket.h>

#include "platform/sockets.hpp"

namespace lumivar::platform {

void setListenerSocketOptions(std::intptr_t socketHandle) {
  int yes = 1;
  // SO_REUSEADDR only: SO_REUSEPORT would let two processes listen on the same port at once.
  ::setsockopt(static_cast<int>(socketHandle), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
}

}  // namespace lumivar::platform
