// The callbook routes: lookups, the provider status, connect and test logins, and clearing sessions.
// Thin: each parses the request, calls callbook_sessions / callbook_lookup and writes the reply.
#pragma once

#include "server/http_message.hpp"

namespace lumivar {

class appRuntime;

/** /api/callbook, any method: query `call`, `service` (auto, qrz, hamqth), `fresh` (1 or true). */
void handleCallbook(appRuntime& rt, const HttpRequest& req, HttpResponse& res);

/** GET /api/callbook/status: `providers` and `current_version`. */
void handleCallbookStatus(appRuntime& rt, const HttpRequest& req, HttpResponse& res);

/** POST /api/callbook/connect?service=qrz|hamqth: the cached session, or a login when there is none. */
void handleCallbookConnect(appRuntime& rt, const HttpRequest& req, HttpResponse& res);

/** POST /api/callbook/test?service=qrz|hamqth: always a fresh login. */
void handleCallbookTest(appRuntime& rt, const HttpRequest& req, HttpResponse& res);

/** POST /api/callbook/session/clear?service=qrz|hamqth|all (empty means all). */
void handleCallbookSessionClear(appRuntime& rt, const HttpRequest& req, HttpResponse& res);

}  // namespace lumivar
