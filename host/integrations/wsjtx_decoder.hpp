// The WSJT-X network protocol (also spoken by JTDX and forwarded unchanged by GridTracker): a magic
// number, a schema, a message type and a client id, then the fields of that type in the Qt data-stream
// layout. decodeWSJTX fills a typed record; wsjtxToPayload is the one place that turns a record into
// event data. Both are pure: no I/O, clock or locks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "common/result.hpp"
#include "integrations/decoded_payload.hpp"

namespace lumivar {

inline constexpr uint32_t kWSJTXMagic = 0xADBCCBDA;

struct wsjtxHeartbeat {
  uint32_t maxSchema = 0;
  std::string version;
  std::string revision;
};

struct wsjtxStatus {
  uint64_t dialFrequencyHz = 0;
  std::string mode;
  std::string dxCall;
  std::string report;
  std::string txMode;
  bool txEnabled = false;
  bool transmitting = false;
  bool decoding = false;
  uint32_t rxDFHz = 0;
  uint32_t txDFHz = 0;
  std::string deCall;
  std::string deGrid;
  std::string dxGrid;
};

struct wsjtxDecode {
  bool isNew = false;
  uint32_t timeMsec = 0;
  int32_t snrDb = 0;
  double deltaTimeS = 0;
  uint32_t deltaFrequencyHz = 0;
  std::string message;
  bool lowConfidence = false;
  bool offAir = false;
};

struct wsjtxQSOLogged {
  std::string dxCall;
  std::string dxGrid;
  uint64_t txFrequencyHz = 0;
  std::string mode;
  std::string reportSent;
  std::string reportReceived;
  std::string txPower;
  std::string comments;
  std::string name;
};

/** A message type this decoder reads no fields of; it is reported under its protocol name
 *  ("clear", "logged_adif", …), or as "type_" and its number when the protocol has no such type. */
struct wsjtxOther {};

struct wsjtxMessage {
  uint32_t schema = 0;
  uint32_t messageType = 0;
  std::string id;
  std::variant<wsjtxOther, wsjtxHeartbeat, wsjtxStatus, wsjtxDecode, wsjtxQSOLogged> body;
  /** The datagram ended before every field this decoder reads (the missing ones are zero or empty). */
  bool truncated = false;
};

/** The record of a WSJT-X datagram, or an error when it does not start with the magic number. */
Result<wsjtxMessage> decodeWSJTX(std::string_view bytes);

/** Event type and data of a record: "heartbeat", "status", "decode", "qso_logged" or "type_<n>", with
 *  `schema`, `message_type`, `id` and the fields of the type. */
decodedPayload wsjtxToPayload(const wsjtxMessage& m);

/** decodeWSJTX and wsjtxToPayload in one; a datagram without the magic number gives "unknown" with
 *  `bytes` (its length) and `note`. */
decodedPayload parseWSJTX(std::string_view bytes);

/** The protocol's name of a message type ("Heartbeat", "Clear", …), or empty for an unknown number. */
std::string_view wsjtxTypeName(uint32_t type);

}  // namespace lumivar
