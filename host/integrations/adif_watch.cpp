/*
 * Polls one log file and turns changes of its stamp into record events. Each cycle stats the path,
 * turns a missing, non-regular or oversized file into a status text, and reads and parses only
 * when the stamp differs from the last one read. A failure clears that stamp, so recovery always
 * forces a fresh read.
 */
#include "integrations/adif_watch.hpp"

#include <optional>
#include <string>

#include "common/text.hpp"
#include "integrations/adif_reader.hpp"
#include "integrations/connector_task.hpp"
#include "integrations/logger_control.hpp"
#include "platform/watched_file.hpp"
#include "server/app_runtime.hpp"

namespace lumivar {

namespace {

constexpr const char* kKey = "adif_watch";

// Exact multiples of 1 MiB get the short form: 64u << 20 gives "64 MiB", 4096 gives "4096 bytes".
std::string sizeText(size_t bytes) {
  if (bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

Status startADIFWatch(appRuntime& rt, const moduleConfig& module) {
  if (trimSpace(module.Path).empty()) {
    stopLogger(rt, kKey);
    return Error{"ADIF watch path is blank"};
  }
  // The module is copied because the thread outlives this call; rt is held by reference and must
  // outlive the task.
  launchConnector(rt, kKey, [&rt, module](connectorTask& task) { runADIFWatch(rt, task, module); });
  return {};
}

void runADIFWatch(appRuntime& rt, connectorTask& task, const moduleConfig& module, size_t cap) {
  const std::string path = trimSpace(module.Path);
  const auto interval = connectorPollInterval(module);
  std::optional<platform::fileStamp> seen;  // the file as last read; none forces a read
  bool failing = false;
  auto fail = [&](const std::string& text) {
    setLoggerStatus(rt, kKey, "failed: " + text);
    seen.reset();  // once the file is usable again it is read, whatever its stamp
    failing = true;
  };
  while (!task.stopping()) {
    auto stamp = platform::statFile(path);
    if (!stamp) {
      fail(stamp.message());
    } else if (!stamp->regular) {
      fail(path + " is not a regular file");
    } else if (stamp->size > cap) {
      fail("ADIF file is larger than " + sizeText(cap));
    } else if (!seen || *seen != *stamp) {
      auto text = platform::readRegularFile(path, cap);
      if (!text) {
        // Read again next cycle; the stamp is not remembered.
        fail(text.message());
      } else {
        nlohmann::json record = parseADIFLastRecord(*text);
        // This stamp was taken before the read, so a write in between that alters it causes
        // another read next cycle.
        seen = *stamp;
        if (!record.empty()) {
          rt.addEvent("", kKey, "record", std::move(record));
          setLoggerStatus(rt, kKey, "watching");
        } else if (failing) {
          setLoggerStatus(rt, kKey, "watching");  // readable again, just no record yet
        }
        failing = false;
      }
    }
    task.wait(interval);
  }
}

}  // namespace lumivar
