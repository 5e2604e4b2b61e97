// Finding a receiver: every listed port at the likely speeds in turn, until one gives a valid fix.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/result.hpp"
#include "gps/gps_fix.hpp"

namespace lumivar {

class appRuntime;

struct gpsDetection {
  bool found = false;
  std::string port;
  int64_t baud = 0;
  gpsFix fix;
  std::vector<std::string> portsChecked;  // every listed port
};

/** The speeds tried on each port, in order: the requested one, then 4800, 9600, 38400 and 115200, with
 *  repeats and unsupported speeds left out. */
std::vector<int64_t> gpsDetectionBauds(int64_t requested);

/** Tries the ports and speeds within the detection limit. A port that does not normalise, or that
 *  cannot be opened (the running connection holds it), is passed over. The error is the listing's. */
Result<gpsDetection> detectGPSReceiver(appRuntime& rt, int64_t requestedBaud, const std::function<bool()>& cancelled);

}  // namespace lumivar
