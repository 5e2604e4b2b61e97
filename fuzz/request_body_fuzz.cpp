// Request bodies and query strings come from the page, and through the shack-network listener from other
// computers: every route's reader gives a value or its error, never a crash, and what the host answers
// is JSON a browser can read and never markup. The first byte picks the reader, the rest is the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "callbook/callbook_records.hpp"
#include "cluster/cluster_session.hpp"
#include "cluster/cluster_text.hpp"
#include "config/config_changes.hpp"
#include "config/config_json.hpp"
#include "gps/gps_endpoints.hpp"
#include "server/http_message.hpp"
#include "server/response.hpp"
#include "services/solar.hpp"

namespace {

using namespace lumivar;

void check(bool ok) {
  if (!ok) std::abort();
}

// A reply as the host writes it: one JSON value, a line break, no markup characters.
void checkReply(const nlohmann::ordered_json& value) {
  std::string text = encodeJSONReply(value);
  check(!text.empty() && text.back() == '\n');
  check(text.find_first_of("<>&") == std::string::npos);
  check(!nlohmann::json::parse(text, nullptr, false).is_discarded());
}

HttpRequest jsonPost(std::string_view body) {
  HttpRequest req;
  req.method = "POST";
  req.setHeader("Content-Type", "application/json");
  req.body = std::string(body);
  return req;
}

void configBody(std::string_view body) {
  if (!decodeJSONBody(jsonPost(body), kConfigBodyLimit)) return;
  auto submitted = decodeSubmittedConfig(body);
  if (!submitted) return;
  appConfig cfg = submitted->cfg;
  if (!validateSubmittedConfig(cfg)) return;
  carryOverConfig(cfg, defaultConfig(), submitted->clearToken);
  (void)compareConfigs(defaultConfig(), cfg);
  checkReply(configForReading(cfg));
  (void)configToJSON(cfg).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void gpsBody(std::string_view body) {
  auto req = decodeGPSRequest(jsonPost(body));
  if (req) check(!req->port.empty());
}

void clusterBody(std::string_view body) {
  auto json = decodeJSONBody(jsonPost(body), 65536);
  if (!json) return;
  clusterSessionConfig s{"cluster.example", 7373, "N0CALL", "", false, ""};
  if (!applyClusterOverrides(s, *json)) return;
  if (!validateClusterSettings(s)) return;
  // Whatever passes is sent as single lines: no setting may carry a line break to the node.
  check(!hasLineBreak(s.loginName) && !hasLineBreak(s.password));
  for (const auto& command : splitPostLogin(s.postLogin)) check(!command.empty() && !hasLineBreak(command));
  check(s.port >= 1 && s.port <= 65535 && !s.host.empty());
}

void moduleBody(std::string_view body) {
  auto json = decodeJSONBody(jsonPost(body), 65536);
  if (!json) return;
  if (auto m = decodeModuleJSON("module", *json)) checkReply(moduleToJSON(*m));
}

void queryString(std::string_view target) {
  std::string path;
  std::multimap<std::string, std::string> query;
  splitTarget(target, path, query);
  HttpRequest req;
  req.query = query;
  (void)solarMoment(req.param("date"));
  for (const auto& call : callsignLookupCandidates(req.param("call"))) check(!call.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 5) {
    case 0:
      configBody(input);
      break;
    case 1:
      gpsBody(input);
      break;
    case 2:
      clusterBody(input);
      break;
    case 3:
      moduleBody(input);
      break;
    default:
      queryString(input);
      break;
  }
  return 0;
}
