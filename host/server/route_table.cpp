/*
 * Stores routes in a vector, with a path-to-position index for exact lookup.
 */
#include "server/route_table.hpp"

#include <utility>

namespace lumivar {

void RouteTable::add(Route route) {
  auto it = index_.find(route.path);
  if (it != index_.end()) {
    routes_[it->second] = std::move(route);
    return;
  }
  // Must precede the push: the current size is the new route's position, and the move gives up its
  // path.
  index_.emplace(route.path, routes_.size());
  routes_.push_back(std::move(route));
}

const Route* RouteTable::find(const std::string& path) const {
  auto it = index_.find(path);
  return it == index_.end() ? nullptr : &routes_[it->second];
}

}  // namespace lumivar
