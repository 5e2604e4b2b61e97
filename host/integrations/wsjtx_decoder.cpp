#include "integrations/wsjtx_decoder.hpp"

#include <array>

#include "integrations/byte_reader.hpp"

namespace lumivar {

namespace {

constexpr size_t kString = 4;  // the length word of an empty text

// A Qt date-time as WSJT-X writes it: Julian day, milliseconds since midnight, time spec, then an
// offset (spec 2) or a time zone (spec 3). WSJT-X itself always sends UTC (spec 1). For a named zone
// Qt writes the zone id as a QString (UTF-16, same length framing); a zone made from a fixed offset
// is written as the marker "OffsetFromUtc" followed by its id, offset, name, abbreviation, country and
// comment. Nothing of the date-time is kept, so both are stepped over field by field.
void skipQDateTime(byteReader& r) {
  r.i64();
  r.u32();
  uint8_t spec = r.u8();
  if (spec == 2) {
    r.i32();
  } else if (spec == 3) {
    static constexpr std::string_view kOffsetMarker{"\0O\0f\0f\0s\0e\0t\0F\0r\0o\0m\0U\0t\0c", 26};
    if (r.qbytes() == kOffsetMarker) {
      r.qbytes();
      r.i32();
      r.qbytes();
      r.qbytes();
      r.i32();
      r.qbytes();
    }
  }
}

void readHeartbeat(byteReader& r, wsjtxMessage& m) {
  wsjtxHeartbeat h;
  h.maxSchema = r.u32();
  h.version = r.qstring();
  h.revision = r.qstring();
  m.body = std::move(h);
}

void readStatus(byteReader& r, wsjtxMessage& m) {
  wsjtxStatus s;
  s.dialFrequencyHz = r.u64();
  s.mode = r.qstring();
  s.dxCall = r.qstring();
  s.report = r.qstring();
  s.txMode = r.qstring();
  s.txEnabled = r.boolean();
  s.transmitting = r.boolean();
  s.decoding = r.boolean();
  s.rxDFHz = r.u32();
  s.txDFHz = r.u32();
  s.deCall = r.qstring();
  s.deGrid = r.qstring();
  s.dxGrid = r.qstring();
  m.body = std::move(s);
}

void readDecode(byteReader& r, wsjtxMessage& m) {
  wsjtxDecode d;
  d.isNew = r.boolean();
  d.timeMsec = r.u32();
  d.snrDb = r.i32();
  d.deltaTimeS = r.f64();
  d.deltaFrequencyHz = r.u32();
  r.qbytes();  // the decode's mode character ("~" for FT8): not a mode name, so not kept
  d.message = r.qstring();
  d.lowConfidence = r.boolean();
  d.offAir = r.boolean();
  m.body = std::move(d);
}

void readQSOLogged(byteReader& r, wsjtxMessage& m) {
  wsjtxQSOLogged q;
  skipQDateTime(r);  // time off
  q.dxCall = r.qstring();
  q.dxGrid = r.qstring();
  q.txFrequencyHz = r.u64();
  q.mode = r.qstring();
  q.reportSent = r.qstring();
  q.reportReceived = r.qstring();
  q.txPower = r.qstring();
  q.comments = r.qstring();
  q.name = r.qstring();
  m.body = std::move(q);
}

struct messageHandler {
  uint32_t type;
  std::string_view name;
  std::string_view eventType;
  size_t minimumBody;  // bytes after the client id that hold every field read, with empty texts
  void (*read)(byteReader&, wsjtxMessage&);
};

// The message types this decoder reads. A datagram shorter than its type's minimum is still decoded
// (every field before the cut counts) and marked truncated.
constexpr std::array<messageHandler, 4> kHandlers{{
    {0, "Heartbeat", "heartbeat", 4 + 2 * kString, readHeartbeat},
    {1, "Status", "status", 8 + 4 * kString + 3 + 4 + 4 + 3 * kString, readStatus},
    {2, "Decode", "decode", 1 + 4 + 4 + 8 + 4 + 2 * kString + 2, readDecode},
    {5, "QSOLogged", "qso_logged", 8 + 4 + 1 + 2 * kString + 8 + 6 * kString, readQSOLogged},
}};

// Types WSJT-X and JTDX send or accept that carry nothing the operator's target needs: reported with
// their header only, under their protocol name and an event type written like the others.
struct ignoredType {
  uint32_t type;
  std::string_view name;
  std::string_view eventType;
};
constexpr std::array<ignoredType, 12> kIgnored{{
    {3, "Clear", "clear"},
    {4, "Reply", "reply"},
    {6, "Close", "close"},
    {7, "Replay", "replay"},
    {8, "HaltTx", "halt_tx"},
    {9, "FreeText", "free_text"},
    {10, "WSPRDecode", "wspr_decode"},
    {11, "Location", "location"},
    {12, "LoggedADIF", "logged_adif"},
    {13, "HighlightCallsign", "highlight_callsign"},
    {14, "SwitchConfiguration", "switch_configuration"},
    {15, "Configure", "configure"},
}};
}  // namespace

std::string_view wsjtxTypeName(uint32_t type) {
  for (const auto& h : kHandlers) {
    if (h.type == type) return h.name;
  }
  for (const auto& i : kIgnored) {
    if (i.type == type) return i.name;
  }
  return {};
}

Result<wsjtxMessage> decodeWSJTX(std::string_view bytes) {
  byteReader r(bytes);
  if (bytes.size() < 4 || r.u32() != kWSJTXMagic) return Error{"not a recognized WSJT-X network message"};
  wsjtxMessage m;
  m.schema = r.u32();
  m.messageType = r.u32();
  m.id = r.qstring();
  bool headerShort = r.ranShort();
  for (const auto& h : kHandlers) {
    if (h.type != m.messageType) continue;
    m.truncated = r.remaining() < h.minimumBody;
    h.read(r, m);
    break;
  }
  m.truncated = m.truncated || headerShort || r.ranShort();
  return m;
}

namespace {

struct payloadWriter {
  nlohmann::json& d;
  void operator()(const wsjtxOther&) const {}
  void operator()(const wsjtxHeartbeat& h) const {
    d["max_schema"] = h.maxSchema;
    d["version"] = h.version;
    d["revision"] = h.revision;
  }
  void operator()(const wsjtxStatus& s) const {
    d["dial_frequency_hz"] = s.dialFrequencyHz;
    d["mode"] = s.mode;
    d["dx_call"] = s.dxCall;
    d["report"] = s.report;
    d["tx_mode"] = s.txMode;
    d["tx_enabled"] = s.txEnabled;
    d["transmitting"] = s.transmitting;
    d["decoding"] = s.decoding;
    d["rx_df_hz"] = s.rxDFHz;
    d["tx_df_hz"] = s.txDFHz;
    d["de_call"] = s.deCall;
    d["de_grid"] = s.deGrid;
    d["dx_grid"] = s.dxGrid;
  }
  void operator()(const wsjtxDecode& x) const {
    d["new"] = x.isNew;
    d["time_msec"] = x.timeMsec;
    d["snr_db"] = x.snrDb;
    d["delta_time_s"] = x.deltaTimeS;
    d["delta_frequency_hz"] = x.deltaFrequencyHz;
    d["message"] = x.message;
    d["low_confidence"] = x.lowConfidence;
    d["off_air"] = x.offAir;
  }
  void operator()(const wsjtxQSOLogged& q) const {
    d["dx_call"] = q.dxCall;
    d["dx_grid"] = q.dxGrid;
    // Hertz by its name, so every reader converts it by unit rather than by size.
    d["frequency_hz"] = q.txFrequencyHz;
    d["mode"] = q.mode;
    d["rst_sent"] = q.reportSent;
    d["rst_received"] = q.reportReceived;
    d["tx_power"] = q.txPower;
    d["comment"] = q.comments;
    d["name"] = q.name;
  }
};

std::string eventTypeOf(uint32_t type) {
  for (const auto& h : kHandlers) {
    if (h.type == type) return std::string(h.eventType);
  }
  for (const auto& i : kIgnored) {
    if (i.type == type) return std::string(i.eventType);
  }
  // A type newer than this decoder knows keeps its number.
  return "type_" + std::to_string(type);
}

}  // namespace

decodedPayload wsjtxToPayload(const wsjtxMessage& m) {
  decodedPayload p;
  p.type = eventTypeOf(m.messageType);
  p.data["schema"] = m.schema;
  p.data["message_type"] = m.messageType;
  p.data["id"] = m.id;
  std::visit(payloadWriter{p.data}, m.body);
  return p;
}

decodedPayload parseWSJTX(std::string_view bytes) {
  auto m = decodeWSJTX(bytes);
  if (m) return wsjtxToPayload(*m);
  decodedPayload p;
  p.type = "unknown";
  p.data["bytes"] = bytes.size();
  p.data["note"] = m.message();
  return p;
}

}  // namespace lumivar
