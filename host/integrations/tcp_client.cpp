/*
 * Gives blocking calls a time limit and a cancel test on top of asynchronous Boost.Asio
 * operations. Each operation starts one asynchronous call whose handler writes to the caller's
 * local variables, and then drives the io_context on the calling thread until that handler has
 * run. An operation that times out or is cancelled closes the socket, so the caller has to connect
 * again before it reads or writes more.
 */
#include "integrations/tcp_client.hpp"

#include <boost/asio.hpp>

#include "integrations/udp_socket.hpp"

namespace lumivar {

namespace asio = boost::asio;
using asio::ip::tcp;
using std::chrono::milliseconds;

namespace {

// How often a waiting operation looks at the cancel test.
constexpr milliseconds kCancelPoll{100};

// "done" only says that the handler ran; the operation may still have failed, so callers check
// their error code next.
enum class waitEnd { done, timedOut, cancelled };

// 5000 ms reads "5 s", while 1500 ms stays "1500 ms" because it is not a whole number of seconds.
std::string secondsText(milliseconds d) {
  auto ms = d.count();
  if (ms % 1000 == 0) return std::to_string(ms / 1000) + " s";
  return std::to_string(ms) + " ms";
}

}  // namespace

// io is declared first because the resolver and the socket are built on it and must be destroyed
// before it.
struct tcpClient::State {
  asio::io_context io;
  tcp::resolver resolver{io};
  tcp::socket socket{io};
  Cancelled cancelled;
  std::string where;

  // Runs the pending operation until its handler set `done`, the limit passed or the caller cancelled.
  // When it did not finish, the socket is closed and the aborted handler is run, so no handler is left
  // holding references to the caller's variables.
  waitEnd runUntil(const bool& done, milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    // An io_context that ran out of work stays stopped; without the restart the next operation's
    // run_for would return at once and its handler would not run.
    io.restart();
    waitEnd end = waitEnd::done;
    while (!done) {
      if (cancelled && cancelled()) {
        end = waitEnd::cancelled;
        break;
      }
      auto left = std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left <= milliseconds(0)) {
        end = waitEnd::timedOut;
        break;
      }
      // Waits in slices: a limit of 250 ms becomes about 100, 100 and 50 ms, with the cancel test
      // asked before each.
      io.run_for(std::min(left, kCancelPoll));
    }
    if (end != waitEnd::done) {
      boost::system::error_code ignored;
      resolver.cancel();
      socket.close(ignored);
      io.restart();
      io.run();
    }
    // Stays timedOut or cancelled even if the handler set `done` during the final run.
    return end;
  }
};

tcpClient::tcpClient(Cancelled cancelled) : s_(std::make_unique<State>()) { s_->cancelled = std::move(cancelled); }

tcpClient::~tcpClient() { close(); }

// Drops any earlier connection first, so one client can be reused. The limit covers name lookup
// and connecting together: with 5 s, a lookup of 3 s leaves 2 s for the connect.
Status tcpClient::connect(const std::string& address, int port, milliseconds limit) {
  close();
  s_->where = udpListenAddress(address, port);
  if (port < 1 || port > 65535) return Error{"connect " + s_->where + ": invalid port"};
  auto deadline = std::chrono::steady_clock::now() + limit;
  auto fail = [&](waitEnd end, const boost::system::error_code& ec) -> Status {
    if (end == waitEnd::cancelled) return Error{"cancelled"};
    if (end == waitEnd::timedOut) return Error{"connect " + s_->where + ": timed out after " + secondsText(limit)};
    return Error{"connect " + s_->where + ": " + ec.message()};
  };

  std::string host = address;
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  std::vector<tcp::endpoint> endpoints;
  boost::system::error_code ec;
  // Only text that is not a literal address goes to the resolver.
  auto literal = asio::ip::make_address(host, ec);
  if (!ec) {
    endpoints.emplace_back(literal, static_cast<unsigned short>(port));
  } else {
    bool done = false;
    boost::system::error_code resolveError;
    s_->resolver.async_resolve(host, std::to_string(port), tcp::resolver::numeric_service,
                               [&](const boost::system::error_code& e, const tcp::resolver::results_type& found) {
                                 resolveError = e;
                                 for (const auto& r : found) endpoints.push_back(r.endpoint());
                                 done = true;
                               });
    if (auto end = s_->runUntil(done, limit); end != waitEnd::done) return fail(end, {});
    if (resolveError) return fail(waitEnd::done, resolveError);
    if (endpoints.empty()) return Error{"connect " + s_->where + ": no address"};
  }

  auto left = std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
  bool done = false;
  boost::system::error_code connectError;
  // Tries the endpoints in turn until one accepts; the error kept is that of the last attempt.
  asio::async_connect(s_->socket, endpoints, [&](const boost::system::error_code& e, const tcp::endpoint&) {
    connectError = e;
    done = true;
  });
  // At least 1 ms is left, so a lookup that used up the limit still ends in the ordinary timeout
  // path.
  auto end = s_->runUntil(done, std::max(left, milliseconds(1)));
  if (end != waitEnd::done) return fail(end, {});
  if (connectError) {
    s_->socket.close(ec);
    return fail(waitEnd::done, connectError);
  }
  return {};
}

// `data` must stay valid until the return. After a timeout the peer may have received part of it.
Status tcpClient::writeAll(std::string_view data, milliseconds limit) {
  bool done = false;
  boost::system::error_code writeError;
  asio::async_write(s_->socket, asio::buffer(data.data(), data.size()),
                    [&](const boost::system::error_code& e, size_t) {
                      writeError = e;
                      done = true;
                    });
  auto end = s_->runUntil(done, limit);
  if (end == waitEnd::cancelled) return Error{"cancelled"};
  if (end == waitEnd::timedOut) return Error{"write " + s_->where + ": timed out after " + secondsText(limit)};
  if (writeError) return Error{"write " + s_->where + ": " + writeError.message()};
  return {};
}

// Returns as soon as some bytes arrive, so a message may need several calls. "No data" is not a
// mere pause: the timeout has closed the connection.
Result<size_t> tcpClient::readSome(char* buffer, size_t size, milliseconds limit) {
  bool done = false;
  boost::system::error_code readError;
  size_t got = 0;
  s_->socket.async_read_some(asio::buffer(buffer, size), [&](const boost::system::error_code& e, size_t n) {
    readError = e;
    got = n;
    done = true;
  });
  auto end = s_->runUntil(done, limit);
  if (end == waitEnd::cancelled) return Error{"cancelled"};
  if (end == waitEnd::timedOut) return Error{"no data for " + secondsText(limit)};
  if (readError == asio::error::eof) return Error{"connection closed by peer"};
  if (readError) return Error{"read " + s_->where + ": " + readError.message()};
  return got;
}

void tcpClient::close() {
  boost::system::error_code ignored;
  if (s_->socket.is_open()) {
    s_->socket.shutdown(tcp::socket::shutdown_both, ignored);
    s_->socket.close(ignored);
  }
}

}  // namespace lumivar
