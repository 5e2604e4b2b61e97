/*
 * Answers the GPS routes: each handler checks the method first, then works on the runtime and
 * writes one JSON reply or an error. Connect requests pass through decodeGPSRequest, which refuses
 * a bad shape, port or speed before connectGPS is called. A fault in the request gives 400, a
 * failed listing or connection 502. A detection that finds nothing is still a 200 reply, with
 * found set to false.
 */
#include "gps/gps_endpoints.hpp"

#include "gps/gps_detect.hpp"
#include "gps/gps_port.hpp"
#include "gps/gps_supervisor.hpp"
#include "server/app_runtime.hpp"
#include "server/response.hpp"

namespace lumivar {

namespace {

constexpr size_t kGPSBodyLimit = 65536;
constexpr const char* kNotDetected = "No valid NMEA receiver was detected. Select the serial device and baud manually.";

// When this returns false the 405 reply is already written, so the handler must return at once.
bool requireMethod(const HttpRequest& req, HttpResponse& res, const char* method) {
  if (req.method == method) return true;
  writeError(res, 405, std::string(method) + " required");
  return false;
}

nlohmann::ordered_json portDetails(const platform::SerialPortEntry& p) {
  nlohmann::ordered_json j = {{"port", p.path}, {"device", p.device}, {"description", p.description}};
  if (!p.usbVendorID.empty()) {
    j["usb_vendor_id"] = p.usbVendorID;
    j["usb_product_id"] = p.usbProductID;
  }
  if (!p.serialNumber.empty()) j["serial_number"] = p.serialNumber;
  return j;
}

}  // namespace

// The port is judged before the speed, so a request wrong in both reports the port. A missing port
// is treated as an empty one; a missing or null baud stays 0 and is refused as unsupported.
Result<gpsRequest> decodeGPSRequest(const HttpRequest& req) {
  auto body = decodeJSONBody(req, kGPSBodyLimit);
  if (!body || !body->is_object()) return Error{"invalid GPS request"};
  gpsRequest out;
  std::string port;
  if (body->contains("port")) {
    if (!(*body)["port"].is_string()) return Error{"invalid GPS request"};
    port = (*body)["port"].get<std::string>();
  }
  if (body->contains("baud") && !(*body)["baud"].is_null()) {
    // A number with a decimal point is refused even when whole: 4800.0 parses as a float.
    if (!(*body)["baud"].is_number_integer()) return Error{"invalid GPS request"};
    out.baud = (*body)["baud"].get<int64_t>();
  }
  // Called without allowAbsent, so unlike a saved setting the device has to be present now.
  auto normalized = normalizeGPSPort(port);
  if (!normalized) return Error{normalized.message()};
  out.port = *normalized;
  if (!gpsBaudSupported(out.baud)) return Error{"unsupported GPS baud rate"};
  return out;
}

void handleGPSPorts(appRuntime& rt, const HttpRequest& req, HttpResponse& res) {
  if (!requireMethod(req, res, "GET")) return;
  auto listed = rt.gpsIO.list();
  if (!listed) {
    writeError(res, 502, listed.message());
    return;
  }
  // Both arrays are filled in the same loop, so the same index means the same port in each.
  nlohmann::ordered_json ports = nlohmann::ordered_json::array();
  nlohmann::ordered_json details = nlohmann::ordered_json::array();
  for (const auto& p : *listed) {
    ports.push_back(p.path);
    details.push_back(portDetails(p));
  }
  writeJSON(res, sortedObject({{"ports", std::move(ports)},
                               {"port_details", std::move(details)},
                               {"status", statusToJSON(gpsStatusSnapshot(rt))}}));
}

void handleGPSStatus(appRuntime& rt, const HttpRequest& req, HttpResponse& res) {
  if (!requireMethod(req, res, "GET")) return;
  writeJSON(res, statusToJSON(gpsStatusSnapshot(rt)));
}

void handleGPSConnect(appRuntime& rt, const HttpRequest& req, HttpResponse& res) {
  if (!requireMethod(req, res, "POST")) return;
  auto request = decodeGPSRequest(req);
  if (!request) {
    writeError(res, 400, request.message());
    return;
  }
  if (auto st = connectGPS(rt, request->port, request->baud); !st) {
    writeError(res, 502, st.message());
    return;
  }
  writeJSON(res, statusToJSON(gpsStatusSnapshot(rt)));
}

void handleGPSDisconnect(appRuntime& rt, const HttpRequest& req, HttpResponse& res) {
  if (!requireMethod(req, res, "POST")) return;
  stopGPS(rt);
  // Recorded on each valid request, even when no receiver was connected.
  rt.addEvent("", "gps", "disconnected", nlohmann::json::object());
  writeJSON(res, statusToJSON(gpsStatusSnapshot(rt)));
}

void handleGPSDetect(appRuntime& rt, const HttpRequest& req, HttpResponse& res) {
  if (!requireMethod(req, res, "POST")) return;
  int64_t baud = 0;
  // A body that cannot be used is no error here. The baud stays 0, which gpsDetectionBauds drops,
  // leaving its four fixed speeds.
  if (auto body = decodeJSONBody(req, kGPSBodyLimit); body && body->is_object()) {
    auto it = body->find("baud");
    if (it != body->end() && it->is_number_integer()) baud = it->get<int64_t>();
  }
  // Asked before each try. A cancelled request ends the search like a timeout, with found still
  // false.
  auto detected = detectGPSReceiver(rt, baud, [&req] { return req.cancelled(); });
  if (!detected) {
    writeError(res, 502, detected.message());
    return;
  }
  if (detected->found) {
    writeJSON(
        res,
        sortedObject(
            {{"found", true}, {"port", detected->port}, {"baud", detected->baud}, {"fix", fixToJSON(detected->fix)}}));
    return;
  }
  writeJSON(res,
            sortedObject({{"found", false}, {"ports_checked", detected->portsChecked}, {"message", kNotDetected}}));
}

}  // namespace lumivar
