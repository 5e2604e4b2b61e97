#include "integrations/udp_socket.hpp"

#include <atomic>
#include <boost/asio.hpp>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include <spdlog/spdlog.h>

namespace lumivar {

namespace asio = boost::asio;
using asio::ip::udp;

struct udpSocket::State {
  asio::io_context io;
  udp::socket socket{io};
  std::thread reader;
  std::mutex closeMu;
  bool closed = false;
  // One receive buffer for the socket's life: the largest UDP payload.
  std::vector<char> buffer = std::vector<char>(65535);
  udp::endpoint sender;
  Receiver receive;
};

namespace {

std::string endpointText(const udp::endpoint& ep) {
  auto a = ep.address();
  if (a.is_v6() && a.to_v6().is_v4_mapped()) a = asio::ip::make_address_v4(asio::ip::v4_mapped, a.to_v6());
  return udpListenAddress(a.to_string(), ep.port());
}

void receiveNext(udpSocket::State& s) {
  s.socket.async_receive_from(asio::buffer(s.buffer), s.sender, [&s](const boost::system::error_code& ec, size_t n) {
    if (ec) return;  // closed (or failed): the reader ends
    try {
      s.receive(std::string_view(s.buffer.data(), n), endpointText(s.sender));
    } catch (const std::exception& e) {
      // One datagram that could not be handled must not end the listener.
      spdlog::warn("UDP datagram from {} dropped: {}", endpointText(s.sender), e.what());
    }
    receiveNext(s);
  });
}

Result<udp::endpoint> resolveEndpoint(const std::string& address, int port) {
  std::string host = address;
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  boost::system::error_code ec;
  auto literal = asio::ip::make_address(host, ec);
  if (!ec) return udp::endpoint(literal, static_cast<unsigned short>(port));
  asio::io_context io;
  udp::resolver resolver(io);
  auto found =
      resolver.resolve(host, std::to_string(port), udp::resolver::passive | udp::resolver::numeric_service, ec);
  if (ec) return Error{"resolve " + udpListenAddress(address, port) + ": " + ec.message()};
  if (found.empty()) return Error{"resolve " + udpListenAddress(address, port) + ": no address"};
  return found.begin()->endpoint();
}

}  // namespace

std::string udpListenAddress(const std::string& address, int port) {
  if (address.find(':') != std::string::npos && address.front() != '[') {
    return "[" + address + "]:" + std::to_string(port);
  }
  return address + ":" + std::to_string(port);
}

bool isMulticastGroup(const std::string& address) {
  boost::system::error_code ec;
  auto a = asio::ip::make_address_v4(address, ec);
  return !ec && a.is_multicast();
}

udpSocket::udpSocket(std::unique_ptr<State> s) : s_(std::move(s)) {}

udpSocket::~udpSocket() { close(); }

Result<std::shared_ptr<udpSocket>> udpSocket::bind(const std::string& address, int port) {
  auto ep = resolveEndpoint(address, port);
  if (!ep) return Error{ep.message()};
  // A listener on every interface would take datagrams from every network the computer is on, and
  // these listeners ask for no token. Checked on the resolved address, so that no name and no
  // endpoint that sets a module's address gets round it.
  auto bound = ep->address();
  if (bound.is_v6() && bound.to_v6().is_v4_mapped())
    bound = asio::ip::make_address_v4(asio::ip::v4_mapped, bound.to_v6());
  if (bound.is_unspecified()) return Error{"All-interface binding is refused"};
  auto state = std::make_unique<State>();
  auto& sock = state->socket;
  boost::system::error_code ec;
  std::string where = udpListenAddress(ep->address().to_string(), port);
  sock.open(ep->protocol(), ec);
  if (ec) return Error{"open " + where + ": " + ec.message()};
  bool multicast = ep->address().is_v4() && ep->address().to_v4().is_multicast();
  if (multicast) {
    // Several programs may follow one WSJT-X multicast stream: each binds the group with address
    // reuse and gets its own copy of every datagram.
    sock.set_option(udp::socket::reuse_address(true), ec);
    if (ec) return Error{"reuse " + where + ": " + ec.message()};
  }
  sock.bind(*ep, ec);
  if (ec) return Error{"bind " + where + ": " + ec.message()};
  if (multicast) {
    auto group = ep->address().to_v4();
    boost::system::error_code onLoopback;
    boost::system::error_code onDefault;
    sock.set_option(asio::ip::multicast::join_group(group, asio::ip::address_v4::loopback()), onLoopback);
    sock.set_option(asio::ip::multicast::join_group(group, asio::ip::address_v4::any()), onDefault);
    if (onLoopback && onDefault) return Error{"join " + group.to_string() + ": " + onLoopback.message()};
  }
  return std::shared_ptr<udpSocket>(new udpSocket(std::move(state)));
}

int udpSocket::port() const {
  boost::system::error_code ec;
  auto ep = s_->socket.local_endpoint(ec);
  return ec ? 0 : ep.port();
}

void udpSocket::start(Receiver receive) {
  std::lock_guard lock(s_->closeMu);
  if (s_->closed || s_->reader.joinable()) return;
  s_->receive = std::move(receive);
  receiveNext(*s_);
  s_->reader = std::thread([st = s_.get()] { st->io.run(); });
}

void udpSocket::close() {
  std::lock_guard lock(s_->closeMu);
  if (s_->closed) return;
  s_->closed = true;
  // The socket belongs to the reading thread: closing happens there, which cancels the pending
  // receive and lets the thread run out of work.
  asio::post(s_->io, [st = s_.get()] {
    boost::system::error_code ec;
    st->socket.close(ec);
  });
  if (s_->reader.joinable()) {
    if (s_->reader.get_id() == std::this_thread::get_id()) {
      s_->reader.detach();
      return;
    }
    s_->reader.join();
  }
  boost::system::error_code ec;
  s_->socket.close(ec);  // the thread had already ended, or never started
}

}  // namespace lumivar
