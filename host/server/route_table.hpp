// The local HTTP API: exact paths, each with its admission rule and handler. A path that is not in the
// table is looked up among the stored static files.
#pragma once

#include "server/http_message.hpp"

#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace lumivar {

/** Routes read at most this much of a request body unless they say otherwise. */
inline constexpr size_t kDefaultBodyLimit = 64u << 10;

using RouteHandler = std::function<void(const HttpRequest&, HttpResponse&)>;

enum class Admission {
  Open,     // answered for everyone (/api/ready, /login)
  Station,  // authMiddleware: this computer, or the shack network with the station token
};

struct Route {
  std::string path;
  Admission admission = Admission::Station;
  bool changesState = false;  // the route changes configuration, connections or the process
  RouteHandler handler;
  /** The handler waits on something outside the process (a probe, a lookup, a download, a device):
   *  the server runs it on its worker pool so that no connection waits behind it. */
  bool waits = false;
  /** The largest request body the handler reads; a request that declares more is refused before its
   *  body is read. */
  size_t bodyLimit = kDefaultBodyLimit;
};

class RouteTable {
 public:
  void add(Route route);
  /** The route for exactly this path, or nullptr. */
  const Route* find(const std::string& path) const;
  const std::vector<Route>& routes() const { return routes_; }

 private:
  std::vector<Route> routes_;
  std::unordered_map<std::string, size_t> index_;
};

class appRuntime;

/** Every route of the local API, wired to the runtime's handlers. */
RouteTable buildRouteTable(appRuntime& rt);

}  // namespace lumivar
