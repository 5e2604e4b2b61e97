// The HTTP server in front of the route table. Event-driven: a few I/O threads serve every connection;
// a slow client costs a timer, never a thread. Handlers marked `waits` run on a small worker pool and
// post their reply back; the others run on the I/O thread.
//
// House rules of the front (the README's developer notes list them too):
// - the whole request head within 8 s of the connection (or of the first byte of a later request on
//   a kept-alive connection); a kept-alive connection idle for 5 s is closed;
// - a body arrives at no less than 64 KiB/s after its head (2 s of slack on top);
// - the head is judged (Host, Origin, path, framing, content type, declared length) before a byte of
//   body is read; a refusal is sent and the connection closed;
// - at most 512 connections on the loopback listener and 128 on each other listener, and at most 32
//   from one address other than loopback: past a budget the newcomer is kept and the oldest
//   connection of that listener (or address) goes: an idle one first (between requests, or silent
//   for a second since it connected), then one whose reply is held back, then one still sending or
//   receiving, then one that has just connected, then one whose handler runs;
// - a reply is written at no less than 64 KiB/s on average (10 s of slack on top);
// - pipelined requests are answered in order, one at a time per connection;
// - a graceful stop stops accepting on every listener, closes connections between requests, and
//   waits up to its grace time for requests in progress.
// The Beast types stay inside the front's .cpp files.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "common/result.hpp"
#include "server/closable.hpp"
#include "server/route_table.hpp"

namespace lumivar {

class appRuntime;

inline constexpr std::chrono::seconds kReadHeaderTimeout{8};
inline constexpr std::chrono::seconds kKeepAliveIdle{5};
inline constexpr size_t kMinBodyBytesPerSecond = 64u << 10;
inline constexpr size_t kMaxConnections = 512;
inline constexpr size_t kMaxOtherListenerConnections = 128;
inline constexpr size_t kMaxConnectionsPerAddress = 32;

struct FrontOptions {
  int ioThreads = 0;  // 0: half the processor cores, at least 2 and at most 4
  int workerThreads = 8;
  size_t maxConnections = kMaxConnections;                            // on the loopback listener
  size_t maxOtherListenerConnections = kMaxOtherListenerConnections;  // on each other listener
  size_t maxConnectionsPerAddress = kMaxConnectionsPerAddress;        // from one address other than loopback
};

class HttpFront {
 public:
  HttpFront(appRuntime& rt, const RouteTable& routes, FrontOptions options = {});
  ~HttpFront();
  HttpFront(const HttpFront&) = delete;
  HttpFront& operator=(const HttpFront&) = delete;

  /** Binds the loopback listener on 127.0.0.1:port (port 0: a free port the system picks) and
   *  returns the bound port. Its failure while serving ends the server (the `serve` callback). */
  Result<int> bindLoopback(int port);

  /** Binds one more listener (an IPv4 or IPv6 address; "" is refused) with the same routes and
   *  admission. Closing the handle stops only that listener and the connections it took. Accepting
   *  starts at once when the server is serving, else when it starts. `onFailure` runs when the
   *  listener stops accepting other than through a close. */
  Result<std::shared_ptr<Closable>> addListener(const std::string& address, int port,
                                                std::function<void(const std::string&)> onFailure = {});

  /** Starts the I/O threads. `onFailure` runs when the loopback listener fails other than through a
   *  stop. */
  void serve(std::function<void(const std::string&)> onFailure);

  /** Stops accepting on every listener, closes connections waiting between requests, and waits up to
   *  `grace` for requests in progress. True when everything ended; false when handlers were still
   *  running (their threads are then left to the process exit and this object must not be freed). */
  bool shutdown(std::chrono::milliseconds grace);

  class Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace lumivar
