// lumivar_save_probe: drives one of the host's file writers for the crash-safety tests, and judges what a
// file holds through the program's own reader.
//
//   lumivar_save_probe WRITER PATH read        prints what PATH holds: "0" or "1" (one of the two
//                                              versions this probe writes), "missing", "defaults",
//                                              "damaged: <why>" or "other"
//   lumivar_save_probe WRITER PATH save 0|1    one save; prints "saved", or "error: <message>" and exits 1
//   lumivar_save_probe WRITER PATH loop        prints what PATH holds, then "saving", then saves the two
//                                              versions in turn, the other one first, until it is killed
//
// WRITER names the file and its writer: "config" (the configuration file) or "operator-state" (the
// portable copy of the workspace). Another persisted file joins by adding one entry to kWriters with its
// writer and its reader.
#include <spdlog/spdlog.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "config/app_config.hpp"
#include "config/config_file.hpp"
#include "config/config_json.hpp"
#include "config/operator_state.hpp"

namespace {

using namespace lumivar;

struct Writer {
  const char* name;
  /** Writes version 0 or 1 to the path, as the program saves it. */
  Status (*save)(const std::string& path, int version);
  /** What the program's reader makes of the path, in the words of `read` above. */
  std::string (*judge)(const std::string& path);
};

// ---- the configuration file ----

// Two versions that differ everywhere a torn or mixed write would show: text members, a remembered
// password and the station token (both stored protected), the module map, and a size of several pages
// for the second so that its write cannot be one block.
appConfig configVersion(int version) {
  appConfig cfg = defaultConfig();
  cfg.Callsign = version == 0 ? "K1OLD" : "K1NEW";
  cfg.Grid = version == 0 ? "FN42" : "JO90AB";
  cfg.RememberQRZPassword = true;
  cfg.QRZUsername = cfg.Callsign;
  cfg.QRZPassword = "qrz secret " + cfg.Callsign;
  cfg.LANAuthToken = "station token " + cfg.Callsign;
  cfg.Modules["wsjtx"].Enabled = version == 1;
  cfg.Modules["n1mm"].Enabled = version == 0;
  cfg.DXClusterPostLogin = version == 0 ? "set/dx" : std::string(12000, 'x');
  return cfg;
}

// The members a reader can compare: what the operator set, with the protected forms (fresh nonces on
// every save) and their saved flags left out.
std::string comparable(appConfig cfg) {
  for (auto* form : {&cfg.DXPasswordProtected, &cfg.QRZPasswordProtected, &cfg.HamQTHPasswordProtected}) form->clear();
  cfg.DXPasswordSaved = cfg.QRZPasswordSaved = cfg.HamQTHPasswordSaved = false;
  return configToJSON(cfg).dump() + cfg.QRZPassword + "|" + cfg.LANAuthToken;
}

Status saveConfigVersion(const std::string& path, int version) { return writeConfigFile(path, configVersion(version)); }

std::string judgeConfig(const std::string& path) {
  LoadedConfig loaded = readConfigFile(path);
  if (!loaded.found) return "missing";
  if (loaded.damaged) return "damaged: " + loaded.problem;
  std::string got = comparable(loaded.cfg);
  for (int v : {0, 1}) {
    if (got == comparable(configVersion(v))) return std::to_string(v);
  }
  return got == comparable(defaultConfig()) ? "defaults" : "other";
}

// ---- the portable operator state ----

// The stored form of two workspaces: a small one, and one of many pages whose every line differs.
std::string makeOperatorStateVersion(int version) {
  std::string body = R"({"version":)" + std::to_string(version) + R"(,"locations":[)";
  int count = version == 0 ? 3 : 4000;
  for (int i = 0; i < count; ++i) {
    if (i > 0) body += ',';
    body += R"({"name":"site )" + std::to_string(i) + R"(","grid":")" + (version == 0 ? "FN42" : "JO90") + R"("})";
  }
  body += "]}";
  auto encoded = encodeOperatorState(body);
  return encoded ? *encoded : std::string();
}

const std::string& operatorStateVersion(int version) {
  static const std::string versions[2] = {makeOperatorStateVersion(0), makeOperatorStateVersion(1)};
  return versions[version];
}

Status saveOperatorStateVersion(const std::string& path, int version) {
  return writePortableState(path, operatorStateVersion(version));
}

// Through the page's reader: the file, or its ".bak" when a save was cut short between its renames.
std::string judgeOperatorState(const std::string& path) {
  auto stored = readPortableState(path);
  if (!stored) return "damaged: " + stored.message();
  if (!*stored) return "missing";
  for (int v : {0, 1}) {
    if (**stored == operatorStateVersion(v)) return std::to_string(v);
  }
  return (*stored)->empty() ? "defaults" : "other";
}

// The writers this probe knows.
constexpr Writer kWriters[] = {
    {"config", saveConfigVersion, judgeConfig},
    {"operator-state", saveOperatorStateVersion, judgeOperatorState},
};

const Writer* findWriter(std::string_view name) {
  for (const auto& w : kWriters) {
    if (name == w.name) return &w;
  }
  return nullptr;
}

int usage() {
  std::fprintf(stderr, "usage: lumivar_save_probe WRITER PATH read|save 0|1|loop\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  spdlog::set_level(spdlog::level::off);  // the answers on standard output are the probe's only output
  if (argc < 4) return usage();
  const Writer* writer = findWriter(argv[1]);
  if (!writer) {
    std::fprintf(stderr, "unknown writer %s\n", argv[1]);
    return 2;
  }
  std::string path = argv[2];
  std::string_view action = argv[3];
  if (action == "read") {
    std::printf("%s\n", writer->judge(path).c_str());
    return 0;
  }
  if (action == "save" && argc == 5 && (std::strcmp(argv[4], "0") == 0 || std::strcmp(argv[4], "1") == 0)) {
    auto st = writer->save(path, argv[4][0] - '0');
    if (!st) {
      std::printf("error: %s\n", st.message().c_str());
      return 1;
    }
    std::printf("saved\n");
    return 0;
  }
  if (action == "loop") {
    std::string before = writer->judge(path);
    std::printf("%s\nsaving\n", before.c_str());
    std::fflush(stdout);
    // The first save already changes the file, so a kill during it is a kill between two versions.
    for (int i = before == "1" ? 0 : 1;; ++i) {
      if (auto st = writer->save(path, i % 2); !st) {
        std::printf("error: %s\n", st.message().c_str());
        return 1;
      }
    }
  }
  return usage();
}
