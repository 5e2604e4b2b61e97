// /api/exit and /api/mode/switch: leaving the application, or restarting it in another mode.
#pragma once

#include "server/http_message.hpp"

namespace lumivar {

class appRuntime;

/** POST: replies {"ok": true}, then stops the server 150 ms later. */
void handleExit(appRuntime& rt, const HttpRequest& req, HttpResponse& res);

/** POST {"mode": "..."}: starts the program again in that mode 1.8 s later and stops this one. */
void handleModeSwitch(appRuntime& rt, const HttpRequest& req, HttpResponse& res);

}  // namespace lumivar
