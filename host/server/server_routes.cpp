// The route table of the local API. Each subsystem's handlers are wired in here, in one place, so the
// whole surface of the API can be read at a glance.
#include "callbook/callbook_endpoints.hpp"
#include "cluster/cluster_endpoints.hpp"
#include "config/config_changes.hpp"
#include "config/config_endpoint.hpp"
#include "config/operator_state.hpp"
#include "dxcc/dxcc_endpoints.hpp"
#include "gps/gps_endpoints.hpp"
#include "integrations/event_feed.hpp"
#include "integrations/logger_endpoints.hpp"
#include "launch/mode_endpoints.hpp"
#include "server/app_runtime.hpp"
#include "server/login.hpp"
#include "server/network_adapters.hpp"
#include "server/route_table.hpp"
#include "server/server_endpoints.hpp"
#include "server/window_sessions.hpp"
#include "services/connectivity.hpp"
#include "services/geocode.hpp"
#include "services/solar.hpp"
#include "update/update_endpoints.hpp"

namespace lumivar {

// Each entry lists the fields of Route in order: path, admission, changesState, handler, waits,
// bodyLimit. Trailing values left out take the defaults, which are no waiting and a 64 KiB body.
// Most handlers hold a reference to `rt`, so the runtime must outlive the returned table and any
// copy of it.
RouteTable buildRouteTable(appRuntime& rt) {
  RouteTable t;
  // Adapts a plain handler function to RouteHandler. The function pointer is captured by value
  // because `fn` ends with this call; the runtime is captured by reference and is shared by the
  // handlers made here.
  auto bindRT = [&rt](void (*fn)(appRuntime&, const HttpRequest&, HttpResponse&)) {
    return [&rt, fn](const HttpRequest& req, HttpResponse& res) { fn(rt, req, res); };
  };
  // For routes that need little or no body; a request declaring more is refused before its body is
  // read.
  constexpr size_t kSmallBody = 4096;
  // Open, because another process must be able to ask for readiness without a token.
  t.add({"/api/ready", Admission::Open, false, bindRT(handleReady)});
  t.add({"/api/version", Admission::Station, false, bindRT(handleVersion)});
  t.add({"/api/status", Admission::Station, false, bindRT(handleStatus)});
  // A cursor read may wait for the next event, so it runs on the worker pool.
  t.add({"/api/events", Admission::Station, false, bindRT(handleEvents), true});
  // The `false` before the limit is `waits`. It has to be written out here, since a body limit can
  // only follow it.
  t.add({"/api/window/open", Admission::Station, false, bindRT(handleWindowOpen), false, kSmallBody});
  t.add({"/api/window/ping", Admission::Station, false, bindRT(handleWindowPing), false, kSmallBody});
  t.add({"/api/window/close", Admission::Station, true, bindRT(handleWindowClose), false, kSmallBody});
  t.add({"/api/exit", Admission::Station, true, bindRT(handleExit)});
  t.add({"/api/mode/switch", Admission::Station, true, bindRT(handleModeSwitch), false, kSmallBody});
  // Connecting and sending a command wait on the remote side, so they run on the worker pool;
  // disconnecting below does not.
  t.add({"/api/dxcluster/connect", Admission::Station, true, bindRT(handleClusterConnect), true,
         kClusterConnectBodyLimit});
  t.add({"/api/dxcluster/disconnect", Admission::Station, true, bindRT(handleClusterDisconnect), false, kSmallBody});
  t.add({"/api/dxcluster/command", Admission::Station, true, bindRT(handleClusterCommand), true,
         kClusterCommandBodyLimit});
  // Applying a save can move the GPS receiver, restart connectors and rebind the shack-network listener.
  t.add({"/api/config", Admission::Station, true, bindRT(handleConfig), true, kConfigBodyLimit});
  t.add({"/api/connectivity", Admission::Station, true, bindRT(handleConnectivity), true});
  t.add({"/api/solar", Admission::Station, false, bindRT(handleSolar), true});
  t.add({"/api/geocode", Admission::Station, false, bindRT(handleGeocode), true});
  t.add({"/api/gps/ports", Admission::Station, false, bindRT(handleGPSPorts), true});
  // Stays off the worker pool, unlike its GPS neighbours, which may have to wait for a device.
  t.add({"/api/gps/status", Admission::Station, false, bindRT(handleGPSStatus)});
  t.add({"/api/gps/connect", Admission::Station, true, bindRT(handleGPSConnect), true});
  t.add({"/api/gps/disconnect", Admission::Station, true, bindRT(handleGPSDisconnect), true, kSmallBody});
  t.add({"/api/gps/detect", Admission::Station, false, bindRT(handleGPSDetect), true});
  t.add({"/api/logger/config", Admission::Station, true, bindRT(handleLoggerConfig), true, kLoggerBodyLimit});
  // A test waits like the two routes around it but is not marked as changing state, while saving
  // the configuration and sending are.
  t.add({"/api/logger/test", Admission::Station, false, bindRT(handleLoggerTest), true, kLoggerBodyLimit});
  t.add({"/api/logger/send", Admission::Station, true, bindRT(handleLoggerSend), true, kLoggerBodyLimit});
  t.add({"/api/callbook", Admission::Station, false, bindRT(handleCallbook), true});
  t.add({"/api/callbook/status", Admission::Station, false, bindRT(handleCallbookStatus)});
  t.add({"/api/callbook/connect", Admission::Station, true, bindRT(handleCallbookConnect), true, kSmallBody});
  t.add({"/api/callbook/test", Admission::Station, true, bindRT(handleCallbookTest), true, kSmallBody});
  t.add(
      {"/api/callbook/session/clear", Admission::Station, true, bindRT(handleCallbookSessionClear), false, kSmallBody});
  // The country file is read here, at start-up, once for the process.
  auto countries = countryFile();
  // This handler needs the country file and not the runtime, so it does not use bindRT. The lambda
  // copies the smart pointer, and so does the bulk route's, which keeps the file alive as long as
  // either handler exists.
  t.add({"/api/dxcc", Admission::Station, false,
         [countries](const HttpRequest& req, HttpResponse& res) { handleDxcc(countries.get(), req, res); }});
  t.add({"/api/dxcc/bulk", Admission::Station, false,
         [countries](const HttpRequest& req, HttpResponse& res) { handleDxccBulk(countries.get(), req, res); }, false,
         kDxccBulkBodyLimit});
  // Open by necessity: a caller that has no admission yet comes here to get it. Its own body limit
  // bounds what such a caller can send.
  t.add({"/login", Admission::Open, false, bindRT(handleLogin), false, kLoginBodyLimit});
  t.add({"/api/network/adapters", Admission::Station, false, bindRT(handleNetworkAdapters)});
  // Each write is flushed to disk before the reply; that wait stays off the I/O threads.
  t.add({"/api/operator-state", Admission::Station, true, bindRT(handleOperatorState), true, kOperatorStateLimit});
  // Checking only looks for an update. Download and launch are marked as changing state, and all
  // three may wait.
  t.add({"/api/update/check", Admission::Station, false, bindRT(handleUpdateCheck), true, kSmallBody});
  t.add({"/api/update/download", Admission::Station, true, bindRT(handleUpdateDownload), true, kSmallBody});
  t.add({"/api/update/launch", Admission::Station, true, bindRT(handleUpdateLaunch), true, kSmallBody});
  // Paths match exactly, so the order of the entries does not matter. A path added twice would
  // silently keep only the later route, so a new entry needs a path of its own.
  return t;
}

}  // namespace lumivar
