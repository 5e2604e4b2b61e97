// Request heads come from anyone who can reach a listener. Parsing and judging one must give a
// decision, never a crash, and whatever is admitted to a guarded route from this computer must have
// exactly one Host naming the listener and no Origin but the page's own.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/text.hpp"
#include "config/app_config.hpp"
#include "server/admission.hpp"
#include "server/app_runtime.hpp"
#include "server/http_head.hpp"
#include "server/route_table.hpp"

namespace {

using namespace lumivar;

struct World {
  appRuntime rt{"integration", defaultConfig(), ""};
  RouteTable routes = buildRouteTable(rt);
};

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World world;
  auto head = parseRequestHead(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!head) return 0;
  head->req.remoteAddr = "127.0.0.1";
  head->req.localAddr = "127.0.0.1";
  head->req.localPort = 17835;
  (void)requestCookie(head->req, kStationTokenCookie);
  HeadDecision d = admitRequestHead(world.rt, world.routes, *head);
  bool guarded = !d.route || d.route->admission == Admission::Station;
  bool admitted = !d.reply || d.reply->status == 200 || d.reply->status == 404;
  if (guarded && admitted) {
    const HttpRequest& req = head->req;
    check(req.headerCount("Host") == 1);
    std::string host = toLower(req.header("Host"));
    check(host == "127.0.0.1:17835" || host == "localhost:17835" || host == "[::1]:17835");
    check(req.headerCount("Origin") <= 1);
    if (req.hasHeader("Origin")) check(equalFold(req.header("Origin"), "http://" + req.header("Host")));
  }
  // A body is read only for a route, never past its limit, and only as JSON or a form.
  if (d.bodyLength > 0) check(d.route && d.bodyLength <= d.route->bodyLimit && !d.reply);
  if (head->req.bodyTooLarge) check(d.route && d.closeAfter);
  return 0;
}
