#include "gps/gps_detect.hpp"

#include <algorithm>
#include <chrono>

#include "gps/gps_supervisor.hpp"
#include "server/app_runtime.hpp"

namespace lumivar {

std::vector<int64_t> gpsDetectionBauds(int64_t requested) {
  std::vector<int64_t> out;
  for (int64_t baud : {requested, int64_t{4800}, int64_t{9600}, int64_t{38400}, int64_t{115200}}) {
    if (gpsBaudSupported(baud) && std::find(out.begin(), out.end(), baud) == out.end()) out.push_back(baud);
  }
  return out;
}

Result<gpsDetection> detectGPSReceiver(appRuntime& rt, int64_t requestedBaud, const std::function<bool()>& cancelled) {
  using Clock = std::chrono::steady_clock;
  const gpsAccess io = rt.gpsIO;
  const gpsTimings timing = rt.gpsTiming;
  auto deadline = Clock::now() + timing.detectLimit;
  auto listed = io.list();
  if (!listed) return Error{listed.message()};
  gpsDetection result;
  for (const auto& entry : *listed) result.portsChecked.push_back(entry.path);
  auto bauds = gpsDetectionBauds(requestedBaud);
  // A try cut shorter than this could not see a fix; once less is left, detection is over.
  const auto shortest = std::min(timing.detectTry, std::chrono::milliseconds(100));
  for (const auto& entry : *listed) {
    auto port = normalizeGPSPort(entry.path);
    if (!port) continue;
    for (int64_t baud : bauds) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left < shortest || (cancelled && cancelled())) return result;
      auto fix = readOneNMEAFix(io, cancelled, *port, baud, std::min(left, timing.detectTry), timing.readWait);
      if (fix) {
        result.found = true;
        result.port = *port;
        result.baud = baud;
        result.fix = *fix;
        return result;
      }
      // A port that will not open at one speed will not open at the next either.
      if (fix.message().rfind("open ", 0) == 0) break;
    }
  }
  return result;
}

}  // namespace lumivar
