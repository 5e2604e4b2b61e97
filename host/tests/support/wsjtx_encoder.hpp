// Writes WSJT-X network messages the way WSJT-X and JTDX do (Qt data stream, big-endian), written from
// the protocol's description. Tests, fuzz seeds and benchmarks build their datagrams with it; the
// program itself only reads the protocol.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumivar::testing {

class qtStream {
 public:
  qtStream& u8(uint8_t v) {
    b_.push_back(static_cast<char>(v));
    return *this;
  }
  qtStream& boolean(bool v) { return u8(v ? 1 : 0); }
  qtStream& u32(uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) u8(static_cast<uint8_t>(v >> s));
    return *this;
  }
  qtStream& i32(int32_t v) { return u32(static_cast<uint32_t>(v)); }
  qtStream& u64(uint64_t v) {
    for (int s = 56; s >= 0; s -= 8) u8(static_cast<uint8_t>(v >> s));
    return *this;
  }
  qtStream& i64(int64_t v) { return u64(static_cast<uint64_t>(v)); }
  qtStream& f64(double v) {
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return u64(bits);
  }
  /** A byte array (UTF-8 text in WSJT-X's messages). */
  qtStream& utf8(std::string_view s) {
    u32(static_cast<uint32_t>(s.size()));
    b_.append(s);
    return *this;
  }
  /** The null byte array: length 0xFFFFFFFF and nothing after it. */
  qtStream& null() { return u32(0xFFFFFFFFu); }
  /** A QString: UTF-16 big-endian with a byte length (ASCII text only here). */
  qtStream& qstring16(std::string_view ascii) {
    u32(static_cast<uint32_t>(ascii.size() * 2));
    for (char c : ascii) u8(0).u8(static_cast<uint8_t>(c));
    return *this;
  }
  /** Raw bytes, e.g. a length word that lies. */
  qtStream& raw(std::string_view s) {
    b_.append(s);
    return *this;
  }
  /** Remembers that the event member `name` is complete at this point of the datagram. */
  qtStream& mark(std::string name) {
    marks_.emplace_back(std::move(name), b_.size());
    return *this;
  }
  const std::string& bytes() const { return b_; }
  const std::vector<std::pair<std::string, size_t>>& marks() const { return marks_; }

 private:
  std::string b_;
  std::vector<std::pair<std::string, size_t>> marks_;
};

/** Magic, schema, message type and client id. */
inline qtStream encodeHeader(uint32_t type, uint32_t schema = 3, std::string_view id = "WSJT-X") {
  qtStream s;
  s.u32(0xADBCCBDA).u32(schema).mark("schema").u32(type).mark("message_type").utf8(id).mark("id");
  return s;
}

inline std::string encodeHeartbeat(uint32_t schema = 3, std::string_view version = "2.6.1") {
  auto s = encodeHeader(0, schema);
  s.u32(3).mark("max_schema").utf8(version).mark("version").utf8("").mark("revision");
  return s.bytes();
}

struct statusFields {
  uint64_t dialHz = 14074000;
  std::string mode = "FT8";
  std::string dxCall = "JA1XYZ";
  std::string report = "-15";
  std::string txMode = "FT8";
  bool txEnabled = false, transmitting = false, decoding = true;
  uint32_t rxDF = 1500, txDF = 1000;
  std::string deCall = "K1ABC", deGrid = "FN42hn", dxGrid = "PM95";
  bool jtdx = false;  // JTDX stops after the DX grid
};

/** A Status message; WSJT-X's later fields (watchdog, sub-mode, fast mode, special operation,
 *  frequency tolerance, T/R period, configuration name, Tx message) follow unless `jtdx`. */
inline qtStream encodeStatus(const statusFields& f, uint32_t schema = 3) {
  auto s = encodeHeader(1, schema);
  s.u64(f.dialHz).mark("dial_frequency_hz").utf8(f.mode).mark("mode").utf8(f.dxCall).mark("dx_call");
  s.utf8(f.report).mark("report").utf8(f.txMode).mark("tx_mode");
  s.boolean(f.txEnabled).mark("tx_enabled").boolean(f.transmitting).mark("transmitting");
  s.boolean(f.decoding).mark("decoding").u32(f.rxDF).mark("rx_df_hz").u32(f.txDF).mark("tx_df_hz");
  s.utf8(f.deCall).mark("de_call").utf8(f.deGrid).mark("de_grid").utf8(f.dxGrid).mark("dx_grid");
  if (!f.jtdx) {
    s.boolean(false).null().boolean(false).u8(0).u32(0xFFFFFFFFu).u32(0xFFFFFFFFu).utf8("Default").null();
  }
  return s;
}

/** A Decode message (new, time, SNR, Δt, Δf, mode, message, low confidence, off air). */
inline qtStream encodeDecode(std::string_view message, int32_t snr = -8, bool jtdx = false) {
  auto s = encodeHeader(2);
  s.boolean(true).mark("new").u32(33300000).mark("time_msec").i32(snr).mark("snr_db");
  s.f64(0.2).mark("delta_time_s").u32(1000).mark("delta_frequency_hz").utf8("~").utf8(message).mark("message");
  if (!jtdx) s.boolean(false).mark("low_confidence").boolean(true).mark("off_air");
  return s;
}

/** A QSO Logged message. `timeSpec` 1 is UTC (what WSJT-X sends), 2 adds an offset, 3 a time zone:
 *  `zone` is an IANA id, or "OffsetFromUtc" for a zone made from a fixed offset. */
inline qtStream encodeQSOLogged(uint8_t timeSpec = 1, std::string_view zone = "Europe/Berlin") {
  auto s = encodeHeader(5);
  s.i64(2461392).u32(35718893).u8(timeSpec);
  if (timeSpec == 2) s.i32(3600);
  if (timeSpec == 3) {
    s.qstring16(zone);
    if (zone == "OffsetFromUtc")
      s.qstring16("UTC+01:00").i32(3600).qstring16("UTC+01:00").qstring16("").i32(0).qstring16("");
  }
  s.utf8("VK2DEF").mark("dx_call").utf8("QF56").mark("dx_grid").u64(14075000).mark("frequency_hz");
  s.utf8("FT8").mark("mode").utf8("-07").mark("rst_sent").utf8("-10").mark("rst_received");
  s.utf8("100").mark("tx_power").utf8("peers test QSO").mark("comment").utf8("Hans").mark("name");
  // time on, operator call, my call, my grid, exchanges, propagation mode: not read
  s.i64(2461392).u32(35718893).u8(1).utf8("").utf8("K1ABC").utf8("FN42hn").utf8("").utf8("").null();
  return s;
}

}  // namespace lumivar::testing
