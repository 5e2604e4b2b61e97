// The login page of the shack network: a small form that takes the station token and, when it is
// right, sets the station-token cookie that authMiddleware looks for.
#pragma once

#include <cstddef>

#include "server/http_message.hpp"

namespace lumivar {

class appRuntime;

/** The login form is one short field; anything larger is not read. */
inline constexpr size_t kLoginBodyLimit = 1024;

/** /login: POST checks the form field `token` (wrong tokens are answered slowly, per address); any
 *  other method shows the page. Requests must come from this computer or be addressed to the
 *  shack-network listener by its own address. */
void handleLogin(appRuntime& rt, const HttpRequest& req, HttpResponse& res);

}  // namespace lumivar
