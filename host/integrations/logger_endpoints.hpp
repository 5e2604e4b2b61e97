// The logger routes: /api/logger/config (GET the settings, statuses and contacts; POST a new choice),
// /api/logger/test and /api/logger/send. Thin: they decode, call logger_actions, and reply.
#pragma once

#include <cstddef>

#include "server/http_message.hpp"

namespace lumivar {

class appRuntime;

/** The largest body the logger routes read. */
inline constexpr size_t kLoggerBodyLimit = 1u << 20;

void handleLoggerConfig(appRuntime& rt, const HttpRequest& req, HttpResponse& res);
void handleLoggerTest(appRuntime& rt, const HttpRequest& req, HttpResponse& res);
void handleLoggerSend(appRuntime& rt, const HttpRequest& req, HttpResponse& res);

}  // namespace lumivar
