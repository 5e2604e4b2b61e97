// One bound UDP socket with the thread that reads it. close() may come from any other thread: it
// wakes the reader, closes the socket and waits for the thread, so when it returns the port is free.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "common/result.hpp"
#include "server/closable.hpp"

namespace lumivar {

/** "address:port", with an IPv6 address in brackets ("[::1]:2237"). */
std::string udpListenAddress(const std::string& address, int port);

/** True for an IPv4 multicast group (224.0.0.0/4). */
bool isMulticastGroup(const std::string& address);

class udpSocket : public Closable {
 public:
  using Receiver = std::function<void(std::string_view bytes, const std::string& remote)>;

  /** Binds `address` (a literal address or a name) at `port`. A unicast address is bound
   *  exclusively, so a second program on the same port gets the system's "address in use". A
   *  multicast group is bound with address reuse and joined on loopback and on the default interface
   *  (at least one must succeed), so WSJT-X traffic can be shared with other listeners. */
  static Result<std::shared_ptr<udpSocket>> bind(const std::string& address, int port);

  ~udpSocket() override;
  udpSocket(const udpSocket&) = delete;
  udpSocket& operator=(const udpSocket&) = delete;

  /** The port the socket is bound to. */
  int port() const;

  /** Starts the reading thread; `receive` runs on it for every datagram, with the sender as
   *  "address:port". A receive error (the socket was closed) ends the thread. */
  void start(Receiver receive);

  void close() override;

  struct State;

 private:
  explicit udpSocket(std::unique_ptr<State> s);
  std::unique_ptr<State> s_;
};

}  // namespace lumivar
