#include "server/shack_network.hpp"

#include <spdlog/spdlog.h>

#include <memory>
#include <mutex>

#include "launch/launch_mode.hpp"
#include "server/app_runtime.hpp"

namespace lumivar {

void setShackNetworkStatus(appRuntime& rt, const std::string& sentence, bool ready, const std::string& remoteBind) {
  {
    std::unique_lock lock(rt.mu);
    rt.lanRemoteReady = ready;
    rt.lanRemoteBind = remoteBind;
    rt.lanWarning = sentence;
    rt.lanNotice = sentence;
  }
  if (!sentence.empty()) spdlog::info("shack-network status: {}", sentence);
}

Status applyShackNetworkAccess(appRuntime& rt) {
  std::shared_ptr<Closable> old;
  {
    std::lock_guard loggerLock(rt.loggerMu);
    auto it = rt.listenerNames.find("shack_remote");
    if (it != rt.listenerNames.end()) {
      old = it->second;
      rt.listenerNames.erase(it);
    }
  }
  std::string mode;
  bool allow = false;
  {
    std::unique_lock lock(rt.mu);
    rt.lanRemoteBind.clear();
    rt.lanRemoteReady = false;
    rt.lanWarning.clear();
    rt.lanNotice.clear();
    mode = rt.mode;
    allow = rt.effectiveConfigLocked().AllowShackNetwork;
  }
  if (old) old->close();

  auto note = [&](const std::string& sentence) {
    setShackNetworkStatus(rt, sentence, false, "");
    return Status{};
  };
  if (mode == kModeSafe) return note("Safe Mode keeps shack-network access disabled.");
  if (mode != kModeLAN) return note("Remote shack-network access is available only in LAN Mode.");
  if (!allow) return note("Shack-network access is off. The local operator window remains available.");
  std::string sentence = "Shack-network listener is not available in this build; only local operation is active.";
  setShackNetworkStatus(rt, sentence, false, "");
  return Error{sentence};
}

}  // namespace lumivar
