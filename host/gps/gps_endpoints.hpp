// The GPS routes of the local API: ports, status, connect, disconnect and detect.
#pragma once

#include <cstdint>
#include <string>

#include "common/result.hpp"
#include "server/http_message.hpp"

namespace lumivar {

class appRuntime;

struct gpsRequest {
  std::string port;  // normalised
  int64_t baud = 0;
};

/** A connect request: JSON with `port` (text) and `baud` (integer), at most 65,536 bytes. Errors:
 *  "invalid GPS request", the port's naming error, "unsupported GPS baud rate". */
Result<gpsRequest> decodeGPSRequest(const HttpRequest& req);

void handleGPSPorts(appRuntime& rt, const HttpRequest& req, HttpResponse& res);
void handleGPSStatus(appRuntime& rt, const HttpRequest& req, HttpResponse& res);
void handleGPSConnect(appRuntime& rt, const HttpRequest& req, HttpResponse& res);
void handleGPSDisconnect(appRuntime& rt, const HttpRequest& req, HttpResponse& res);
void handleGPSDetect(appRuntime& rt, const HttpRequest& req, HttpResponse& res);

}  // namespace lumivar
