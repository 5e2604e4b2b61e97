/*
 * Integer reads ask need() for all their bytes before moving the cursor, so a failed one consumes
 * nothing and a later, smaller read may still succeed. The short flag, once set, stays set.
 */
#include "integrations/byte_reader.hpp"

#include <bit>
#include <cstring>

#include "integrations/utf8_text.hpp"

namespace lumivar {

bool byteReader::need(size_t n) {
  if (remaining() >= n) return true;
  short_ = true;
  return false;
}

uint8_t byteReader::u8() {
  if (!need(1)) return 0;
  return static_cast<uint8_t>(b_[pos_++]);
}

uint32_t byteReader::u32() {
  if (!need(4)) return 0;
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<uint8_t>(b_[pos_++]);
  return v;
}

uint64_t byteReader::u64() {
  if (!need(8)) return 0;
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = (v << 8) | static_cast<uint8_t>(b_[pos_++]);
  return v;
}

double byteReader::f64() { return std::bit_cast<double>(u64()); }

std::string_view byteReader::qbytes(bool* present) {
  if (present) *present = false;
  if (!need(4)) return {};
  uint32_t n = u32();
  if (n == 0xFFFFFFFFu) {
    if (present) *present = true;
    return {};
  }
  // The length comes from the datagram and can be close to 4 GiB; comparing it with what remains
  // avoids a sum that could overflow.
  if (!need(n)) return {};
  std::string_view v = b_.substr(pos_, n);
  pos_ += n;
  if (present) *present = true;
  return v;
}

std::string byteReader::qstring() { return validUTF8(qbytes()); }

}  // namespace lumivar
