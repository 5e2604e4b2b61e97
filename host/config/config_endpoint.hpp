// /api/config: the page reads the live configuration (never a password or the station token) and
// replaces it; a replacement is validated, saved and applied at once.
#pragma once

#include <nlohmann/json.hpp>

#include "server/http_message.hpp"

namespace lumivar {

class appRuntime;

/** GET: the configuration for reading. POST: validate, replace, save, apply; the reply's `ok`,
 *  `restart_required`, the three change flags and the `message`. Anything else: 405 "GET or POST
 *  required". */
void handleConfig(appRuntime& rt, const HttpRequest& req, HttpResponse& res);

}  // namespace lumivar
