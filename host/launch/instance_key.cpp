/*
 * Keeps a random per-user secret on disk and derives proofs from it. loadInstanceKey reads the
 * stored key or creates one; instanceProof binds that key to a challenge and an address, and
 * instanceProofMatches compares two proofs. Failures while making a challenge or a proof come back
 * as empty strings, which never match.
 */
#include "launch/instance_key.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "launch/paths.hpp"
#include "platform/files.hpp"

namespace lumivar {

namespace {

constexpr size_t kKeyBytes = 32;
constexpr size_t kMaxChallenge = 128;

std::string hex(const unsigned char* data, size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    out += digits[data[i] >> 4];
    out += digits[data[i] & 0x0F];
  }
  return out;
}

Result<std::string> randomHex(size_t bytes) {
  std::string raw(bytes, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes)) != 1) {
    return Error{"no random bytes for the instance key"};
  }
  return hex(reinterpret_cast<const unsigned char*>(raw.data()), bytes);
}

// Accepts just what hex() writes for 32 bytes: 64 digits, lower case.
bool wellFormedKey(const std::string& text) {
  return text.size() == kKeyBytes * 2 &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string readKeyFile(const std::string& path) {
  std::error_code ec;
  // A good file has 65 bytes, 64 digits and a newline. If file_size fails it returns the largest
  // uintmax_t, which this limit rejects too.
  if (!std::filesystem::is_regular_file(path, ec) || std::filesystem::file_size(path, ec) > 256) return {};
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  // A damaged file reads as no key, so loadInstanceKey replaces it.
  return wellFormedKey(text) ? text : std::string();
}

}  // namespace

Result<std::string> loadInstanceKey(const std::string& dir) {
  if (dir.empty()) return Error{"no per-user folder for the instance key"};
  if (auto st = platform::ensureDir(dir, 0700); !st) return Error{st.message()};
  std::string path = joinPath(dir, "instance-key");
  if (std::string key = readKeyFile(path); !key.empty()) return key;
  auto fresh = randomHex(kKeyBytes);
  if (!fresh) return fresh;
  if (auto st = platform::writeFileAtomic(path, *fresh + "\n", 0600); !st) return Error{st.message()};
  // Two first starts at once may each write a key: both go on with whichever was stored last.
  std::string stored = readKeyFile(path);
  // If the re-read yields nothing usable, the key just made still serves this process.
  return stored.empty() ? *fresh : stored;
}

std::string newInstanceChallenge() {
  auto r = randomHex(16);
  return r ? *r : std::string();
}

std::string instanceProof(const std::string& key, const std::string& challenge, const std::string& address) {
  if (key.empty() || challenge.empty() || challenge.size() > kMaxChallenge) return {};
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  std::string message = "lumivar-instance:" + address + ":" + challenge;
  // The key goes in as its 64 hexadecimal characters, not as the 32 bytes they stand for; both
  // sides must do the same to agree.
  if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
            reinterpret_cast<const unsigned char*>(message.data()), message.size(), mac, &len)) {
    return {};
  }
  return hex(mac, len);
}

bool instanceProofMatches(const std::string& expected, const std::string& received) {
  // An empty expected proof is refused first, so a failed computation cannot count as agreement.
  // CRYPTO_memcmp reads the same length from both strings, hence the size test before it.
  return !expected.empty() && expected.size() == received.size() &&
         CRYPTO_memcmp(expected.data(), received.data(), expected.size()) == 0;
}

}  // namespace lumivar
