// One text-line connection to a DX-cluster node, plain TCP or TLS. Every socket operation runs on the
// connection's own strand, driven by its own I/O thread; the methods below are blocking façades that
// other threads call. Closing from any thread posts the close onto the strand, which ends every wait.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace lumivar {

/** The longest line the host takes from a node (bytes before the line feed). */
inline constexpr size_t kClusterLineLimit = 65536;

struct clusterDialTarget {
  std::string host;  // name or address; an IPv6 address without brackets
  int port = 0;
  bool tls = false;
};

/** "host:port", with an IPv6 address in brackets. */
std::string clusterDialAddress(const std::string& host, int port);

struct clusterReadResult {
  enum Kind {
    Line,    // `text` is the line, without its line feed and a carriage return before it
    End,     // the node closed the stream
    Closed,  // closed here (disconnect, shutdown)
    Failed,  // `text` says why: a read error, an over-long line, a write that timed out
  };
  Kind kind = Line;
  std::string text;
};

class ClusterConnection {
 public:
  ClusterConnection();
  ~ClusterConnection();
  ClusterConnection(const ClusterConnection&) = delete;
  ClusterConnection& operator=(const ClusterConnection&) = delete;

  /** Resolves, connects and, for TLS, shakes hands (TLS 1.2 or newer, the certificate checked against the
   *  host name or address) within `timeout`. Polls `cancelled` while it waits. Call once, first. */
  Status dial(const clusterDialTarget& target, std::chrono::milliseconds timeout,
              const std::function<bool()>& cancelled);

  /** Writes `line` and CR LF. A write still blocked at `deadline` closes the connection, since a half
   *  written line cannot be taken back. One write at a time: callers hold clusterWriteMu. */
  Status writeLine(std::string_view line, std::chrono::steady_clock::time_point deadline);

  /** The next line from the node. A line longer than kClusterLineLimit comes cut to that length (the
   *  rest of it is dropped). For the session's reader only. */
  clusterReadResult readLine();

  /** Waits `d`; false when the connection was closed meanwhile. */
  bool pause(std::chrono::milliseconds d);

  /** Closes from any thread; later calls do nothing. A non-empty reason makes a pending or later read
   *  report Failed with it instead of Closed. */
  void close(const std::string& reason = "");
  bool isClosed() const;

 private:
  clusterReadResult readOnce();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace lumivar
