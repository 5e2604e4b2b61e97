// The update endpoints: check the configured manifest, download and verify its installer, start the
// verified installer. Nothing here runs by itself; the operator asks for each step.
#pragma once

#include "server/http_message.hpp"

namespace lumivar {

class appRuntime;

/** POST /api/update/check. */
void handleUpdateCheck(appRuntime& rt, const HttpRequest& req, HttpResponse& res);

/** POST /api/update/download: one download at a time (409 while one runs). */
void handleUpdateDownload(appRuntime& rt, const HttpRequest& req, HttpResponse& res);

/** POST /api/update/launch: the installer verified in this run, hashed once more just before it is
 *  started. */
void handleUpdateLaunch(appRuntime& rt, const HttpRequest& req, HttpResponse& res);

}  // namespace lumivar
