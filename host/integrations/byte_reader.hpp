// A read cursor over one datagram in the Qt data-stream layout: big-endian integers and byte arrays
// framed by a 32-bit length. Reads never fail loudly: one that would pass the end gives zero, false or
// empty text, so a truncated datagram still yields everything before the cut.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lumivar {

class byteReader {
 public:
  explicit byteReader(std::string_view bytes) : b_(bytes) {}

  size_t position() const { return pos_; }
  size_t remaining() const { return b_.size() - pos_; }
  /** True once any read found fewer bytes than it needed. */
  bool ranShort() const { return short_; }

  uint8_t u8();
  bool boolean() { return u8() != 0; }
  uint32_t u32();
  int32_t i32() { return static_cast<int32_t>(u32()); }
  uint64_t u64();
  int64_t i64() { return static_cast<int64_t>(u64()); }
  double f64();

  /** A Qt byte array. `present` is false when the length word is missing or runs past the end (then
   *  the cursor stays just after the length word); the null array (0xFFFFFFFF) is empty and present. */
  std::string_view qbytes(bool* present = nullptr);
  /** A text field of the WSJT-X protocol: a byte array holding UTF-8, returned as valid UTF-8. */
  std::string qstring();

 private:
  bool need(size_t n);
  std::string_view b_;
  size_t pos_ = 0;
  bool short_ = false;
};

}  // namespace lumivar
