// Update manifests come from a server on the internet: reading one must give a manifest or an error,
// never a crash, and a manifest that is accepted must name an installer address that may be fetched
// and a version that is safe inside a file name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "update/update_manifest.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  (void)lumivar::safeRemoteURL(text);
  (void)lumivar::compareVersions(lumivar::kCurrentVersion, text);
  auto doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) return 0;
  auto m = lumivar::readUpdateManifest(doc);
  if (!m) return 0;
  if (!lumivar::safeRemoteURL(m->installerURL)) std::abort();
  std::string v = lumivar::bareVersion(m->version);
  if (v.empty() || v.find('/') != std::string::npos || v.find('\\') != std::string::npos ||
      v.find("..") != std::string::npos || v.find('\0') != std::string::npos) {
    std::abort();
  }
  (void)lumivar::manifestJSON(*m).dump();
  return 0;
}
