/*
 * Turns secrets into printable, prefixed text and back. Protecting runs the plain text through the
 * platform and writes the returned bytes as Base64 behind the prefix; unprotecting checks the
 * prefix, decodes and hands the bytes back to the platform. Empty text skips the platform in both
 * directions. The Base64 functions keep no state and can be used on their own.
 */
#include "config/secret.hpp"

#include <array>

#include "platform/data_protection.hpp"

namespace lumivar {

namespace {

constexpr const char* kPrefix = "dpapi:";
constexpr const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Padding also yields -1 here, so the decoder has to deal with a permitted '=' before calling
// this.
int sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::string base64Encode(const std::string& bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    // The casts matter where char is signed: a byte such as 0xFF would otherwise extend its sign
    // over the bits of its neighbours.
    uint32_t v = (static_cast<uint8_t>(bytes[i]) << 16) | (static_cast<uint8_t>(bytes[i + 1]) << 8) |
                 static_cast<uint8_t>(bytes[i + 2]);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  size_t rest = bytes.size() - i;
  if (rest > 0) {
    // One or two bytes remain, and the missing low bits are zero. The single byte "M" (0x4D)
    // becomes "TQ==".
    uint32_t v = static_cast<uint8_t>(bytes[i]) << 16;
    if (rest == 2) v |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

Result<std::string> base64Decode(const std::string& text) {
  std::string clean;
  clean.reserve(text.size());
  for (char c : text) {
    if (c != '\r' && c != '\n') clean += c;
  }
  // Counted after line breaks are dropped. Empty text passes and decodes to no bytes.
  if (clean.size() % 4 != 0) return Error{"illegal base64 data"};
  std::string out;
  out.reserve(clean.size() / 4 * 3);
  for (size_t i = 0; i < clean.size(); i += 4) {
    bool last = i + 4 == clean.size();
    std::array<int, 4> s{};
    int pad = 0;
    for (int k = 0; k < 4; ++k) {
      char c = clean[i + k];
      // Padding is accepted only in the last two places of the final group; anywhere else '='
      // fails as an illegal character.
      if (c == '=' && last && k >= 2) {
        ++pad;
        s[k] = 0;
        continue;
      }
      if (pad > 0) return Error{"illegal base64 data"};  // data after padding
      s[k] = sextet(c);
      if (s[k] < 0) return Error{"illegal base64 data"};
    }
    // "TQ==" gives 0x4D0000 and yields "M"; "TR==" gives 0x4D1000, whose stray bit is refused
    // below.
    uint32_t v = (s[0] << 18) | (s[1] << 12) | (s[2] << 6) | s[3];
    out += static_cast<char>((v >> 16) & 0xff);
    if (pad < 2) out += static_cast<char>((v >> 8) & 0xff);
    if (pad < 1) out += static_cast<char>(v & 0xff);
    // Bits below the last full byte must be zero, so every text has exactly one encoding.
    if ((pad == 1 && (v & 0xff) != 0) || (pad == 2 && (v & 0xffff) != 0)) return Error{"illegal base64 data"};
  }
  return out;
}

Result<std::string> protectSecret(const std::string& plain) {
  if (plain.empty()) return std::string();
  auto blob = platform::protectData(plain);
  if (!blob) return Error{blob.message()};
  return std::string(kPrefix) + base64Encode(*blob);
}

Result<std::string> unprotectSecret(const std::string& stored) {
  if (stored.empty()) return std::string();
  // The 6 here and in substr below is the length of kPrefix; change them together.
  if (stored.size() < 6 || stored.compare(0, 6, kPrefix) != 0) return Error{"unsupported protected-secret format"};
  auto blob = base64Decode(stored.substr(6));
  if (!blob || blob->empty()) return Error{"invalid protected secret"};
  auto plain = platform::unprotectData(*blob);
  if (!plain) return Error{plain.message()};
  return *plain;
}

}  // namespace lumivar
