// The three cluster routes: parse the request, call the session, write the reply.
#pragma once

#include <cstddef>

#include "server/http_message.hpp"

namespace lumivar {

class appRuntime;

/** Largest bodies the connect and command routes read. */
inline constexpr size_t kClusterConnectBodyLimit = 1048576;
inline constexpr size_t kClusterCommandBodyLimit = 4096;

/** POST /api/dxcluster/connect: optional JSON body of settings that differ from the saved ones. */
void handleClusterConnect(appRuntime& rt, const HttpRequest& req, HttpResponse& res);
/** POST /api/dxcluster/command: {"command": one line}. */
void handleClusterCommand(appRuntime& rt, const HttpRequest& req, HttpResponse& res);
/** POST /api/dxcluster/disconnect. */
void handleClusterDisconnect(appRuntime& rt, const HttpRequest& req, HttpResponse& res);

}  // namespace lumivar
