// Which decoder reads a datagram, by the module key of the port it arrived on. Pure: the listener
// adds the sender and appends the event.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "integrations/decoded_payload.hpp"

namespace lumivar {

struct decodedDatagram {
  std::string type;
  nlohmann::json data;
  std::string raw;  // the datagram as text (trimmed, valid UTF-8) for text protocols, else empty
};

/** The UDP module keys in the order their listeners start. */
const std::vector<std::string>& udpModuleKeys();

/** Decodes a datagram received on the listener of `key`. */
decodedDatagram decodeDatagram(std::string_view key, std::string_view bytes);

}  // namespace lumivar
