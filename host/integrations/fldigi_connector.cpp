/*
 * Runs FLDigi polling as a connector task. A cycle asks for its values in a fixed order, one
 * XML-RPC call at a time, and gathers the answers in one JSON object; the first failing call ends
 * it. A finished cycle becomes an event only if its serialised text differs from the last one
 * added, while the logger status is set after good and failed cycles alike.
 */
#include "integrations/fldigi_connector.hpp"

#include <array>

#include "integrations/connector_task.hpp"
#include "integrations/logger_control.hpp"
#include "integrations/udp_socket.hpp"
#include "integrations/xmlrpc.hpp"
#include "server/app_runtime.hpp"

namespace lumivar {

namespace {

constexpr const char* kKey = "fldigi";

struct polledMethod {
  const char* method;
  const char* field;
};

// In call order; the rig frequency (main.get_frequency) comes last, so it is the frequency kept.
constexpr std::array<polledMethod, 14> kPolled{{
    {"log.get_call", "call"},
    {"log.get_locator", "locator"},
    {"log.get_name", "name"},
    {"log.get_qth", "qth"},
    {"log.get_state", "state"},
    {"log.get_province", "province"},
    {"log.get_country", "country"},
    {"log.get_band", "band"},
    {"log.get_frequency", "frequency"},
    {"log.get_rst_in", "rst_in"},
    {"log.get_rst_out", "rst_out"},
    {"log.get_notes", "notes"},
    {"modem.get_name", "modem_name"},
    {"main.get_frequency", "frequency"},
}};

}  // namespace

std::string fldigiURL(const moduleConfig& module) {
  return "http://" + udpListenAddress(connectorAddress(module), connectorPort(module, kFLDigiDefaultPort)) + "/RPC2";
}

Status startFLDigi(appRuntime& rt, const moduleConfig& module) {
  // The closure holds its own copy of the module settings, so changed settings need a restart to
  // reach the loop; rt is held by reference and must outlive the task.
  launchConnector(rt, kKey, [&rt, module](connectorTask& task) { runFLDigi(rt, task, module); });
  return {};
}

void runFLDigi(appRuntime& rt, connectorTask& task, const moduleConfig& module) {
  const std::string url = fldigiURL(module);
  const auto interval = connectorPollInterval(module);
  FetchControl control;
  control.cancelled = [&task] { return task.stopping(); };
  auto client = rt.httpClient;
  std::string lastEmitted;
  while (!task.stopping()) {
    nlohmann::json cycle = nlohmann::json::object();  // keys sorted, so equal maps give equal texts
    std::string failure;
    for (const auto& m : kPolled) {
      auto value = xmlRPCCall(*client, control, url, m.method);
      if (!value) {
        failure = value.message();
        break;
      }
      cycle[m.field] = std::move(*value);
    }
    // Stopping cancels the call in progress, which then looks like a failure; returning here keeps
    // it from being shown as one.
    if (task.stopping()) return;
    if (!failure.empty()) {
      setLoggerStatus(rt, kKey, "failed: " + failure);
    } else {
      setLoggerStatus(rt, kKey, "connected");
      std::string text = cycle.dump();
      // lastEmitted outlives failed cycles, so an FLDigi that comes back with the same values adds
      // no second event.
      if (text != lastEmitted) {
        rt.addEvent("", kKey, "contact", std::move(cycle));
        lastEmitted = std::move(text);
      }
    }
    task.wait(interval);
  }
}

}  // namespace lumivar
