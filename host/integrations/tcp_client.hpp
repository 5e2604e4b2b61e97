// A TCP connection for the logger connectors and their write-back: every operation has a time limit
// and gives up within a tenth of a second once the caller's cancel test says so, so neither a silent
// peer nor a connect that never completes can hold a connector past shutdown.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace lumivar {

class tcpClient {
 public:
  using Cancelled = std::function<bool()>;

  /** `cancelled` is polled while an operation waits; true ends it with the error "cancelled". */
  explicit tcpClient(Cancelled cancelled = {});
  ~tcpClient();
  tcpClient(const tcpClient&) = delete;
  tcpClient& operator=(const tcpClient&) = delete;

  /** Connects to `address` (a literal address or a name) at `port`; errors read
   *  "connect 127.0.0.1:1100: Connection refused" or "… : timed out". */
  Status connect(const std::string& address, int port, std::chrono::milliseconds limit);

  /** Writes all of `data`. */
  Status writeAll(std::string_view data, std::chrono::milliseconds limit);

  /** Reads what arrives, at most `size` bytes; "connection closed by peer" at the end of the stream,
   *  "no data for N s" when nothing came within the limit. */
  Result<size_t> readSome(char* buffer, size_t size, std::chrono::milliseconds limit);

  void close();

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace lumivar
