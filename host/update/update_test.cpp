/*
 * Checks the address rule, version comparison and manifest reading with tables of inputs and
 * expected results. They need no network or server, since the functions under test work on text
 * and parsed JSON alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "update/update_manifest.hpp"

namespace lumivar {
namespace {

TEST(SafeRemoteURL, HTTPSAnywhereHTTPOnlyToThisComputer) {
  // Each pair is an address and the error text expected for it, empty where the address must pass.
  // Only the error is compared, not the trimmed address returned.
  const std::pair<const char*, const char*> cases[] = {
      {"https://updates.example.org/manifest.json", ""},
      {"  https://updates.example.org/m.json ", ""},
      {"http://127.0.0.1:8443/manifest.json", ""},
      {"http://LOCALHOST:9000/m", ""},
      {"http://[::1]:9000/m", ""},
      {"http://updates.example.org/manifest.json", "update URLs must use HTTPS"},
      {"http://127.0.0.2/m", "update URLs must use HTTPS"},
      {"http://192.168.1.5/m", "update URLs must use HTTPS"},
      {"ftp://updates.example.org/m", "update URLs must use HTTPS"},
      {"file:///etc/passwd", "invalid update URL"},
      {"updates.example.org/m", "invalid update URL"},
      {"", "invalid update URL"},
      {"https://", "invalid update URL"},
  };
  for (const auto& [url, error] : cases) {
    auto r = safeRemoteURL(url);
    EXPECT_EQ(r.message(), error) << url;
  }
}

TEST(Versions, CompareByNumberedParts) {
  struct Case {
    const char* a;
    const char* b;
    int want;
  };
  // 1.3.9 ranks below 1.3.74 because parts compare as numbers; as text, "9" would come after "74".
  // "x.y" reads as {0, 0}, and a suffix such as "-beta" is cut off, which makes the two versions
  // equal.
  const Case cases[] = {
      {"1.3.74", "1.3.75", -1},   {"1.3.74", "v1.3.74", 0},     {"1.3.74", "1.4", -1},
      {"1.3.74", "1.3.74.1", -1}, {"1.3.74", "1.3.74-beta", 0}, {"1.3.74", "1.3.9", 1},
      {"1.3.74", "V1.3.80", -1},  {"1.3.74", "x.y", 1},         {"1.3.74", "1.3.74.0", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(compareVersions(c.a, c.b), c.want) << c.a << " vs " << c.b;
  // The empty middle part becomes 0 and keeps its place, so 7 stays third.
  EXPECT_EQ(parseVersionParts("v2..7beta"), (std::vector<int64_t>{2, 0, 7}));
}

TEST(UpdateManifest, ChecksVersionAddressAndDigest) {
  const std::string digest(64, 'a');
  // Builds a fresh valid document on each call, so a case below spoils one member and the error
  // can come only from that. The spaces and upper-case digits are there to exercise trimming and
  // lower-casing.
  auto base = [&] {
    return nlohmann::json{{"version", " 1.4.0 "},
                          {"installer_url", "https://dl.example.org/x.deb"},
                          {"sha256", " " + std::string(64, 'A') + " "},
                          {"size_bytes", 1234},
                          {"notes", "Fixes"}};
  };
  auto good = readUpdateManifest(base());
  ASSERT_TRUE(good) << good.message();
  EXPECT_EQ(good->version, "1.4.0");
  EXPECT_EQ(good->sha256, digest);  // upper case is accepted and lower-cased
  EXPECT_EQ(good->sizeBytes, 1234);

  const std::string invalid = "Update manifest is missing a valid version, installer_url, or SHA-256 checksum";
  struct Case {
    const char* key;
    nlohmann::json value;
    std::string error;
  };
  // The version with a NUL byte is given its length of 5, since a plain C string would end at
  // "1.4" and pass. The last case has all members in place and fails only on the address, hence
  // its different message.
  const Case cases[] = {
      {"sha256", std::string(63, 'a'), invalid},
      {"sha256", std::string(64, 'g'), invalid},
      {"version", "", invalid},
      {"version", "v", invalid},
      {"version", "../1.4", invalid},
      {"version", "1.4/..", invalid},
      {"version", "1..4", invalid},
      {"version", "1.4\\x", invalid},
      {"version", std::string("1.4\0x", 5), invalid},
      {"installer_url", "", invalid},
      {"installer_url", 7, invalid},
      {"installer_url", "http://dl.example.org/x.deb", "invalid installer URL: update URLs must use HTTPS"},
  };
  for (const auto& c : cases) {
    auto doc = base();
    doc[c.key] = c.value;
    EXPECT_EQ(readUpdateManifest(doc).message(), c.error) << c.key << "=" << c.value.dump();
  }
  // Valid JSON that is not an object must be refused before any member is looked up.
  EXPECT_EQ(readUpdateManifest(nlohmann::json::array()).message(), invalid);
}

}  // namespace
}  // namespace lumivar
