/*
 * Picks a decoder by module key and returns its result in one common shape. A single table
 * supplies both the list of keys and the choice of decoder, so a key added there reaches both.
 */
#include "integrations/datagram_dispatch.hpp"

#include <array>

#include "common/text.hpp"
#include "integrations/n1mm_decoder.hpp"
#include "integrations/payload_decoders.hpp"
#include "integrations/utf8_text.hpp"
#include "integrations/wsjtx_decoder.hpp"

namespace lumivar {

namespace {

enum class decoderKind { wsjtx, n1mm, generic, flexible };

struct keyDecoder {
  std::string_view key;
  decoderKind kind;
};

// Row order is the order udpModuleKeys returns. Keep the size equal to the number of rows: a spare
// element would be an empty key with kind wsjtx.
constexpr std::array<keyDecoder, 9> kDecoders{{
    {"wsjtx", decoderKind::wsjtx},
    {"n1mm", decoderKind::n1mm},
    {"generic_udp", decoderKind::generic},
    {"gridtracker", decoderKind::wsjtx},
    {"log4om", decoderKind::flexible},
    {"hrd", decoderKind::flexible},
    {"dxlab", decoderKind::flexible},
    {"wintest", decoderKind::flexible},
    {"writelog", decoderKind::flexible},
}};

}  // namespace

const std::vector<std::string>& udpModuleKeys() {
  // Built once, on the first call, so the returned reference stays valid for later callers.
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> k;
    for (const auto& d : kDecoders) k.emplace_back(d.key);
    return k;
  }();
  return keys;
}

decodedDatagram decodeDatagram(std::string_view key, std::string_view bytes) {
  // A key that is not in the table keeps this value and is read by the flexible decoder.
  decoderKind kind = decoderKind::flexible;
  for (const auto& d : kDecoders) {
    if (d.key == key) kind = d.kind;
  }
  switch (kind) {
    case decoderKind::wsjtx: {
      auto p = parseWSJTX(bytes);
      return {std::move(p.type), std::move(p.data), ""};
    }
    case decoderKind::n1mm: {
      auto p = parseN1MM(bytes);
      return {std::move(p.type), std::move(p.data), ""};
    }
    case decoderKind::generic:
      return {"packet", parseGenericLoggerPayload(bytes), validUTF8(trimSpace(bytes))};
    case decoderKind::flexible:
      break;
  }
  auto p = parseFlexibleLoggerPayload(bytes);
  return {std::move(p.type), std::move(p.data), validUTF8(trimSpace(bytes))};
}

}  // namespace lumivar
