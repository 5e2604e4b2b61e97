// What every datagram decoder hands the listener: the event type and the flat data map. Values keep
// their kinds (text, unsigned and signed integers, floating point, booleans), because the contact
// normaliser treats an unsigned frequency (hertz from WSJT-X) apart from a floating-point one.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace lumivar {

struct decodedPayload {
  std::string type;
  nlohmann::json data = nlohmann::json::object();
};

}  // namespace lumivar
