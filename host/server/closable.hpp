// Something a task reads from that closeAll can close from another thread: a UDP socket, the
// shack-network listener, a connector's stream. Closing must wake the reader and be safe to repeat.
#pragma once

namespace lumivar {

class Closable {
 public:
  virtual ~Closable() = default;
  virtual void close() = 0;
};

}  // namespace lumivar
