/*
 * Turns an untyped JSON document into a checked manifest and holds the rules for addresses and
 * versions that the rest of the update code relies on. Reading trims and normalises the members
 * first, then tests them, so later code can compare digests as text and build a file name from the
 * version. Version comparison works on lists of numbers, not on the text.
 */
#include "update/update_manifest.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <charconv>

#include "common/text.hpp"
#include "server/response.hpp"

namespace lumivar {

namespace {

constexpr const char* kInvalidManifest =
    "Update manifest is missing a valid version, installer_url, or SHA-256 checksum";

// A member of another type reads like a missing one: an `installer_url` of 7 becomes empty and
// fails the required-member test.
std::string textMember(const nlohmann::json& doc, const char* key) {
  auto it = doc.find(key);
  return it != doc.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool isSHA256Hex(const std::string& s) {
  return s.size() == 64 &&
         std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The version names a file: no separator, no way up, nothing that ends or bends a path.
bool versionIsSafe(const std::string& version) {
  std::string v = bareVersion(version);
  if (v.find('/') != std::string::npos || v.find('\\') != std::string::npos) return false;
  if (v.find("..") != std::string::npos) return false;
  return std::none_of(v.begin(), v.end(), [](char c) {
    // Without the cast, bytes from 0x80 up would be negative where `char` is signed, and would be
    // refused as control characters.
    auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7f;
  });
}

}  // namespace

// Drops one letter only: "v1.4" gives "1.4", while "v" gives an empty string, which
// `readUpdateManifest` refuses.
std::string bareVersion(const std::string& version) {
  if (!version.empty() && (version.front() == 'v' || version.front() == 'V')) return version.substr(1);
  return version;
}

Result<std::string> safeRemoteURL(const std::string& text) {
  std::string url = trimSpace(text);
  CURLU* u = curl_url();
  if (!u) return Error{"invalid update URL"};
  std::string scheme;
  std::string host;
  // No flags, so libcurl does not guess a scheme: "updates.example.org/m" fails to parse.
  bool parsed = curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
  if (parsed) {
    char* s = nullptr;
    char* h = nullptr;
    if (curl_url_get(u, CURLUPART_SCHEME, &s, 0) == CURLUE_OK && s) scheme = toLower(s);
    if (curl_url_get(u, CURLUPART_HOST, &h, 0) == CURLUE_OK && h) host = toLower(h);
    // libcurl allocates both strings for the caller. They and the handle are released before the
    // checks below, so each later return is free of cleanup.
    curl_free(s);
    curl_free(h);
  }
  curl_url_cleanup(u);
  if (!parsed || host.empty()) return Error{"invalid update URL"};
  if (scheme == "https") return url;
  // An IPv6 host comes in brackets; "[::1]" becomes "::1" for the comparison.
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (scheme == "http" && (host == "127.0.0.1" || host == "localhost" || host == "::1")) return url;
  return Error{"update URLs must use HTTPS"};
}

std::vector<int64_t> parseVersionParts(const std::string& text) {
  std::string v = toLower(text);
  if (!v.empty() && v.front() == 'v') v.erase(0, 1);
  v = trimSpace(v);
  std::vector<int64_t> parts;
  size_t pos = 0;
  while (true) {
    size_t end = v.find('.', pos);
    std::string part = v.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    size_t digits = 0;
    while (digits < part.size() && part[digits] >= '0' && part[digits] <= '9') ++digits;
    int64_t n = 0;
    auto [ptr, ec] = std::from_chars(part.data(), part.data() + digits, n);
    // A part with no leading digits counts as 0, and so does a number too large for 64 bits.
    parts.push_back(ec == std::errc() ? n : 0);
    // Tested after the push, so the list is never empty: "" gives {0} and "1.4." gives {1, 4, 0}.
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  return parts;
}

int compareVersions(const std::string& a, const std::string& b) {
  auto pa = parseVersionParts(a);
  auto pb = parseVersionParts(b);
  size_t n = std::max(pa.size(), pb.size());
  for (size_t i = 0; i < n; ++i) {
    int64_t x = i < pa.size() ? pa[i] : 0;
    int64_t y = i < pb.size() ? pb[i] : 0;
    // The first difference decides: 1.3.74 against 1.4 stops at 3 < 4 and gives -1, whatever
    // follows.
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

Result<updateManifest> readUpdateManifest(const nlohmann::json& doc) {
  if (!doc.is_object()) return Error{kInvalidManifest};
  updateManifest m;
  m.version = trimSpace(textMember(doc, "version"));
  m.installerURL = trimSpace(textMember(doc, "installer_url"));
  m.sha256 = toLower(trimSpace(textMember(doc, "sha256")));
  m.releaseDate = textMember(doc, "release_date");
  m.notes = textMember(doc, "notes");
  // Optional: a size that is not an integer is ignored, not treated as an error.
  if (auto it = doc.find("size_bytes"); it != doc.end() && it->is_number_integer()) m.sizeBytes = it->get<int64_t>();
  // `bareVersion` is tested for emptiness as well, because "v" alone is not empty but would leave
  // the file name without a version.
  if (m.version.empty() || m.installerURL.empty() || !isSHA256Hex(m.sha256) || !versionIsSafe(m.version) ||
      bareVersion(m.version).empty()) {
    return Error{kInvalidManifest};
  }
  if (auto url = safeRemoteURL(m.installerURL); !url) return Error{"invalid installer URL: " + url.message()};
  return m;
}

nlohmann::ordered_json manifestJSON(const updateManifest& m) {
  JSONMembers out{{"version", m.version}, {"installer_url", m.installerURL}, {"sha256", m.sha256}};
  // Optional members are left out when empty, not sent as empty strings.
  if (!m.releaseDate.empty()) out["release_date"] = m.releaseDate;
  if (!m.notes.empty()) out["notes"] = m.notes;
  if (m.sizeBytes) out["size_bytes"] = *m.sizeBytes;
  return sortedObject(std::move(out));
}

}  // namespace lumivar
