/*
 * Reads two environment variables that tests use to change the host's behaviour, and keeps each
 * result for the life of the process. The timings start from the defaults in the struct, and
 * entries of the list replace single fields.
 */
#include "common/timings.hpp"

#include <cstdlib>
#include <string>

namespace lumivar {

namespace {

Timings readTimings() {
  Timings t;
  const char* spec = std::getenv("LUMIVAR_TEST_TIMINGS");
  if (!spec) return t;
  std::string text(spec);
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find(',', pos);
    if (end == std::string::npos) end = text.size();
    std::string item = text.substr(pos, end - pos);
    // After the last item this is one past the size, which ends the loop.
    pos = end + 1;
    auto eq = item.find('=');
    if (eq == std::string::npos) continue;
    std::string name = item.substr(0, eq);
    char* stop = nullptr;
    long long ms = std::strtoll(item.c_str() + eq + 1, &stop, 10);
    // The number must fill the rest of the item, so "grace=50ms" is skipped. "grace=" reads as 0
    // and is skipped as well, leaving the default in place.
    if (!stop || *stop != '\0' || ms <= 0) continue;
    std::chrono::milliseconds value(ms);
    // A name that matches none of these lines is ignored, and when a name is repeated the later
    // value wins.
    if (name == "navigation") t.navigationTimeout = value;
    if (name == "first_paint") t.firstPaintWait = value;
    if (name == "grace") t.windowCloseGrace = value;
    if (name == "stale") t.windowStaleAfter = value;
    if (name == "first_window") t.firstWindowWait = value;
    if (name == "sweep") t.windowSweepInterval = value;
    if (name == "mode_switch") t.modeSwitchDelay = value;
    if (name == "cluster_dial") t.clusterDial = value;
    if (name == "cluster_login") t.clusterLogin = value;
    if (name == "cluster_redial") t.clusterRedialFirst = value;
    if (name == "cluster_redial_max") t.clusterRedialMax = value;
    if (name == "outbound") t.outboundRequestLimit = value;
    if (name == "connectivity") t.connectivityDeadline = value;
    if (name == "gps_reconnect") t.gpsReconnectFirst = value;
    if (name == "gps_reconnect_max") t.gpsReconnectMax = value;
    if (name == "gps_detect") t.gpsDetectLimit = value;
    if (name == "gps_try") t.gpsDetectTry = value;
    if (name == "n3fjp_dial") t.n3fjpDial = value;
    if (name == "n3fjp_retry") t.n3fjpRetry = value;
    if (name == "n3fjp_redial") t.n3fjpRedial = value;
    if (name == "n3fjp_silence") t.n3fjpSilence = value;
    if (name == "logger_poll") t.loggerPoll = value;
    if (name == "update_connect") t.updateConnect = value;
    if (name == "update_idle") t.updateIdle = value;
    if (name == "update_total") t.updateTotal = value;
  }
  return t;
}

}  // namespace

const std::string& testWindowURL() {
  // A function-local static is set up once, even with several threads calling, and the returned
  // reference stays valid until the process ends.
  static const std::string url = [] {
    const char* v = std::getenv("LUMIVAR_TEST_WINDOW_URL");
    return std::string(v ? v : "");
  }();
  return url;
}

const Timings& timings() {
  // Changes to the environment after the first call have no effect.
  static const Timings t = readTimings();
  return t;
}

}  // namespace lumivar
