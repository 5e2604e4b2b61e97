// Stand-in for the Windows Data Protection API: AES-256-GCM under a random 256-bit key that is created
// on first use in a 0600 file of the per-user data folder. Anyone who can read that file can read the
// secrets, exactly as anyone logged in as the Windows user can with DPAPI; other users cannot, and a
// blob carried to another computer (or another user) does not open.
#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "platform/data_protection.hpp"
#include "platform/files.hpp"
#include "platform/folders.hpp"

namespace lumivar::platform {

namespace {

constexpr size_t kKeySize = 32;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;
constexpr unsigned char kFormatVersion = 1;
constexpr std::string_view kAssociated = "ORVEX Lumivar protected secret v1";

using Key = std::array<unsigned char, kKeySize>;

std::string keyFolder() {
  std::string root = localAppDataRoot();
  if (root.empty()) root = userTempDir();
  return root + "/ORVEXLumivar";
}

std::string keyPath() { return keyFolder() + "/protection.key"; }

Result<Key> readKey(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return Error{std::string("read protection key: ") + std::strerror(errno)};
  struct stat st {};
  Key key{};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            static_cast<size_t>(st.st_size) == kKeySize && ::read(fd, key.data(), kKeySize) == kKeySize;
  ::close(fd);
  if (!ok) return Error{"protection key file " + path + " is damaged or not this user's"};
  return key;
}

// Creates the key when there is none. The new key is written under a temporary name and linked into
// place, so two processes starting at once agree on one key and nobody reads a half-written file.
Result<Key> loadOrCreateKey() {
  std::string path = keyPath();
  if (::access(path.c_str(), F_OK) == 0) return readKey(path);
  if (auto st = ensureDir(keyFolder(), 0700); !st) return Error{st.message()};
  Key key{};
  if (RAND_bytes(key.data(), kKeySize) != 1) return Error{"could not generate a protection key"};
  std::string tmp = path + ".new-" + std::to_string(::getpid());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return Error{std::string("write protection key: ") + std::strerror(errno)};
  bool written = ::write(fd, key.data(), kKeySize) == kKeySize && ::fsync(fd) == 0;
  ::close(fd);
  if (!written) {
    ::unlink(tmp.c_str());
    return Error{"write protection key: short write"};
  }
  int rc = ::link(tmp.c_str(), path.c_str());
  int err = errno;
  ::unlink(tmp.c_str());
  if (rc != 0 && err != EEXIST) return Error{std::string("store protection key: ") + std::strerror(err)};
  if (rc != 0) return readKey(path);  // another process won the race: use its key
  return key;
}

struct CtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

}  // namespace

Result<std::string> protectData(std::string_view plain) {
  auto key = loadOrCreateKey();
  if (!key) return Error{key.message()};
  std::string out(1 + kNonceSize + plain.size() + kTagSize, '\0');
  auto* bytes = reinterpret_cast<unsigned char*>(out.data());
  bytes[0] = kFormatVersion;
  unsigned char* nonce = bytes + 1;
  unsigned char* cipher = nonce + kNonceSize;
  unsigned char* tag = cipher + plain.size();
  if (RAND_bytes(nonce, kNonceSize) != 1) return Error{"could not generate a nonce"};
  Ctx ctx(EVP_CIPHER_CTX_new());
  int len = 0;
  bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key->data(), nonce) == 1 &&
            EVP_EncryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(kAssociated.data()),
                              static_cast<int>(kAssociated.size())) == 1 &&
            EVP_EncryptUpdate(ctx.get(), cipher, &len, reinterpret_cast<const unsigned char*>(plain.data()),
                              static_cast<int>(plain.size())) == 1 &&
            EVP_EncryptFinal_ex(ctx.get(), cipher + len, &len) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, tag) == 1;
  if (!ok) return Error{"secret protection failed"};
  return out;
}

Result<std::string> unprotectData(std::string_view blob) {
  if (blob.size() < 1 + kNonceSize + kTagSize || static_cast<unsigned char>(blob[0]) != kFormatVersion) {
    return Error{"protected secret was not written by this program on this computer"};
  }
  std::string path = keyPath();
  if (::access(path.c_str(), F_OK) != 0) {
    return Error{"protected secret cannot be opened: no protection key for this user on this computer"};
  }
  auto key = readKey(path);
  if (!key) return Error{key.message()};
  const auto* bytes = reinterpret_cast<const unsigned char*>(blob.data());
  const unsigned char* nonce = bytes + 1;
  const unsigned char* cipher = nonce + kNonceSize;
  size_t cipherLen = blob.size() - 1 - kNonceSize - kTagSize;
  std::array<unsigned char, kTagSize> tag{};
  std::memcpy(tag.data(), cipher + cipherLen, kTagSize);
  std::string plain(cipherLen, '\0');
  Ctx ctx(EVP_CIPHER_CTX_new());
  int len = 0;
  bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key->data(), nonce) == 1 &&
            EVP_DecryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(kAssociated.data()),
                              static_cast<int>(kAssociated.size())) == 1 &&
            EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &len, cipher,
                              static_cast<int>(cipherLen)) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1 &&
            EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + len, &len) == 1;
  if (!ok) return Error{"protected secret was not written for this user on this computer"};
  return plain;
}

}  // namespace lumivar::platform
