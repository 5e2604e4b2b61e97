// Durations of the window and shutdown rules and of outbound requests. The defaults are the product's;
// the variable LUMIVAR_TEST_TIMINGS ("name=milliseconds,...") shortens them so tests of the 30-second
// and 120-second rules, and of services that never answer, do not take minutes.
#pragma once

#include <chrono>
#include <string>

namespace lumivar {

struct Timings {
  std::chrono::milliseconds navigationTimeout{15000};     // native window: first navigation
  std::chrono::milliseconds firstPaintWait{100};          // native window: committed page shown at the latest
  std::chrono::milliseconds windowCloseGrace{2500};       // last local window gone → stop
  std::chrono::milliseconds windowStaleAfter{120000};     // window session without heartbeat
  std::chrono::milliseconds firstWindowWait{30000};       // no window at all after launch
  std::chrono::milliseconds windowSweepInterval{5000};    // how often sessions are swept
  std::chrono::milliseconds modeSwitchDelay{1800};        // relaunch after a mode switch
  std::chrono::milliseconds exitSignalDelay{150};         // reply first, then stop
  std::chrono::milliseconds outboundRequestLimit{15000};  // one outbound HTTP request, all included
  std::chrono::milliseconds connectivityDeadline{5000};   // the three connectivity probes together
  std::chrono::milliseconds clusterDial{10000};           // DX cluster: connect and TLS handshake
  std::chrono::milliseconds clusterLogin{20000};          // DX cluster: the whole login schedule
  std::chrono::milliseconds clusterRedialFirst{5000};     // DX cluster: first redial after a drop, doubled
  std::chrono::milliseconds clusterRedialMax{120000};     // DX cluster: longest wait between redials
  std::chrono::milliseconds gpsReconnectFirst{500};       // GPS: first reopening delay, doubled per attempt
  std::chrono::milliseconds gpsReconnectMax{5000};        // GPS: longest reopening delay
  std::chrono::milliseconds gpsDetectLimit{30000};        // GPS: the whole receiver detection
  std::chrono::milliseconds gpsDetectTry{2200};           // GPS: one port at one speed during detection
  std::chrono::milliseconds n3fjpDial{4000};              // N3FJP: one connect attempt
  std::chrono::milliseconds n3fjpRetry{5000};             // N3FJP: after a failed dial
  std::chrono::milliseconds n3fjpRedial{3000};            // N3FJP: after a lost session
  std::chrono::milliseconds n3fjpSilence{30000};          // N3FJP: a session this quiet is lost
  std::chrono::milliseconds loggerPoll{0};                // FLDigi and ADIF watch: replaces poll_ms when set
  std::chrono::milliseconds updateConnect{15000};         // installer download: dial and TLS handshake
  std::chrono::milliseconds updateIdle{30000};            // installer download: nothing received for this long
  std::chrono::milliseconds updateTotal{1800000};         // installer download: the whole transfer (30 min)
};

/** The timings of this process, read once. */
const Timings& timings();

/** Tests only: LUMIVAR_TEST_WINDOW_URL, an address the native window opens instead of the server's
 *  own page (so a test page can exercise the window's page functions). Empty normally. */
const std::string& testWindowURL();

}  // namespace lumivar
