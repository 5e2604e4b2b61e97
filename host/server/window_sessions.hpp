// Local window sessions: each browser window of the application on this computer registers, sends a
// heartbeat and says goodbye, so that the host can stop itself when the operator has closed the last
// one (managed shutdown, used when the window is an ordinary browser window).
#pragma once

#include "server/http_message.hpp"

#include <cstddef>
#include <cstdint>

namespace lumivar {

class appRuntime;

/** The most window sessions kept at once; a new one past it replaces the one heard from longest ago. */
inline constexpr size_t kMaxLocalWindows = 256;

/** POST {"id"}: records the session; replies ok and the number of live sessions. */
void handleWindowOpen(appRuntime& rt, const HttpRequest& req, HttpResponse& res);
/** POST {"id"}: the heartbeat; like open, without changing the generation. */
void handleWindowPing(appRuntime& rt, const HttpRequest& req, HttpResponse& res);
/** POST {"id"}: removes the session; arms the managed shutdown when it was the last. 204. */
void handleWindowClose(appRuntime& rt, const HttpRequest& req, HttpResponse& res);

/** Stops the server after the close grace when, by then, no session is left and nothing changed. */
void scheduleWindowManagedShutdown(appRuntime& rt, uint64_t generation);

/** Starts the task that sweeps silent sessions (in every browser mode) and, for managed windows, applies
 *  the rule for a window that never came. */
void monitorLocalWindows(appRuntime& rt);

}  // namespace lumivar
