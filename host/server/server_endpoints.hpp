// The three server-level endpoints: readiness, version and status.
#pragma once

#include "server/http_message.hpp"

#include <nlohmann/json.hpp>

namespace lumivar {

class appRuntime;

/** /api/ready: GET or HEAD, 204 with the identity headers; anything else 405. */
void handleReady(appRuntime& rt, const HttpRequest& req, HttpResponse& res);

/** /api/version: the product, version, mode and listener addresses. */
void handleVersion(appRuntime& rt, const HttpRequest& req, HttpResponse& res);

/** /api/status: everything the page polls every five seconds. */
void handleStatus(appRuntime& rt, const HttpRequest& req, HttpResponse& res);

/** The body of /api/status (copied under the read lock, built after it is released). */
nlohmann::ordered_json statusSnapshot(appRuntime& rt);

}  // namespace lumivar
