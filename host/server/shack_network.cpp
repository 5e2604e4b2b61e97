/*
 * Replaces the shack-network listener with one that fits the current configuration, and keeps the
 * operator's status in step. An apply withdraws and closes the old listener, copies the settings,
 * checks them, opens the new listener and publishes it only if the settings still match. The
 * listener table is guarded by loggerMu and the status fields by rt.mu, while shackApplyMu lets
 * one apply run at a time. A listener that fails later reports through a callback, which withdraws
 * it and records the reason.
 */
#include "server/shack_network.hpp"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <mutex>

#include "common/text.hpp"
#include "launch/launch_mode.hpp"
#include "server/admission.hpp"
#include "server/app_runtime.hpp"
#include "server/http_front.hpp"
#include "server/network_adapters.hpp"

namespace lumivar {

namespace {

constexpr const char* kShackListenerName = "shack_remote";

std::string listenAddress(const std::string& address, int64_t port) {
  bool v6 = address.find(':') != std::string::npos;
  return fmt::format("{}:{}", v6 ? "[" + address + "]" : address, port);
}

// The serving of a shack-network listener ended other than through a close. Only the listener that is
// still the current one reports: a later apply has its own status.
void reportListenerFailure(appRuntime& rt, const std::weak_ptr<Closable>& mine, const std::string& error) {
  auto listener = mine.lock();
  if (!listener) return;
  {
    std::lock_guard loggerLock(rt.loggerMu);
    auto it = rt.listenerNames.find(kShackListenerName);
    // Comparing the pointer, not just the name, keeps a late failure of an old listener from
    // removing its successor. Check and erase share one lock, so no apply can swap the entry
    // between them.
    if (it == rt.listenerNames.end() || it->second != listener) return;
    rt.listenerNames.erase(it);
  }
  spdlog::info("shack-network server failed: {}", error);
  setShackNetworkStatus(rt, "Shack-network listener stopped: " + error, false, "");
  listener->close();
}

}  // namespace

// Takes rt.mu itself, so the caller must not hold it. The four fields change under one lock, so a
// reader holding it sees a matching set. An empty sentence clears the texts and is not logged.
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
  // Two saves at once would otherwise race for the same address and port, and the one that lost could
  // record a failure beside the other's working listener.
  std::lock_guard applyLock(rt.shackApplyMu);
  std::shared_ptr<Closable> old;
  {
    std::lock_guard loggerLock(rt.loggerMu);
    auto it = rt.listenerNames.find(kShackListenerName);
    if (it != rt.listenerNames.end()) {
      old = it->second;
      rt.listenerNames.erase(it);
    }
  }
  std::string mode;
  appConfig cfg;
  HttpFront* server = nullptr;
  {
    // The old status is cleared and the settings are copied in one step. The checks below work on
    // the copy, so rt.mu is not held while adapters are listed or a listener opens.
    std::unique_lock lock(rt.mu);
    rt.lanRemoteBind.clear();
    rt.lanRemoteReady = false;
    rt.lanWarning.clear();
    rt.lanNotice.clear();
    mode = rt.mode;
    cfg = rt.effectiveConfigLocked();
    server = rt.server;
  }
  // The entry is already gone from the table, so a failure callback set off by this close finds
  // nothing to report. Closing before the new listener opens also frees the address and port for
  // reuse.
  if (old) old->close();

  // For states where access is meant to be off: the sentence is shown, but the apply counts as a
  // success.
  auto note = [&](const std::string& sentence) {
    setShackNetworkStatus(rt, sentence, false, "");
    return Status{};
  };
  auto fail = [&](const std::string& sentence) {
    setShackNetworkStatus(rt, sentence, false, "");
    return Status(Error{sentence});
  };
  // Safe Mode is tested first, because the next check would catch it too and give the less exact
  // sentence.
  if (mode == kModeSafe) return note("Safe Mode keeps shack-network access disabled.");
  if (mode != kModeLAN) return note("Remote shack-network access is available only in LAN Mode.");
  if (!cfg.AllowShackNetwork) return note("Shack-network access is off. The local operator window remains available.");
  if (server == nullptr) return Error{"local application server is not ready"};
  // The port is 64 bits wide, so the range check must come before the cast to int below.
  if (cfg.Port < 1024 || cfg.Port > 65535) return fail("Server port must be 1024-65535.");
  std::string address = bareAddress(cfg.BindAddress);
  if (address.empty() || isLoopbackHost(address)) {
    return fail("Select a specific active Ethernet or Wi-Fi adapter before enabling shack-network access.");
  }
  if (address == "0.0.0.0" || address == "::")
    return fail("All-interface binding is not allowed; select one active adapter.");
  auto adapters = listNetworkAdapters();
  if (!adapters) return fail("Could not enumerate network adapters: " + adapters.message());
  if (!addressIsActiveAdapter(address, *adapters)) {
    return fail(fmt::format("Saved shack-network address {} is not active on this computer.", address));
  }
  if (trimSpace(cfg.LANAuthToken).empty()) {
    return fail("Enter and save a station token before enabling shack-network access.");
  }

  std::string where = listenAddress(address, cfg.Port);
  // The callback is made before the listener exists, so it shares this holder, which is filled
  // afterwards. The weak pointer keeps the callback from owning the listener.
  auto current = std::make_shared<std::weak_ptr<Closable>>();
  auto opened = server->addListener(address, static_cast<int>(cfg.Port), [&rt, current](const std::string& error) {
    reportListenerFailure(rt, *current, error);
  });
  if (!opened) return fail(fmt::format("Could not open shack-network listener {}: {}", where, opened.message()));
  std::shared_ptr<Closable> listener = *opened;
  *current = listener;

  bool stored = false;
  {
    // Both locks are held, loggerMu before rt.mu, so the table entry and the ready status appear
    // together. Code that needs both must take them in this order to avoid a deadlock.
    std::lock_guard loggerLock(rt.loggerMu);
    std::unique_lock lock(rt.mu);
    appConfig now = rt.effectiveConfigLocked();
    // A save that landed while this one was opening the listener decides instead (it applies again).
    if (now.AllowShackNetwork && bareAddress(now.BindAddress) == address && now.Port == cfg.Port &&
        !rt.shutdown.raised()) {
      rt.listenerNames[kShackListenerName] = listener;
      rt.lanRemoteBind = where;
      rt.lanRemoteReady = true;
      rt.lanWarning.clear();
      rt.lanNotice = "Authenticated shack-network access is active at " + where;
      stored = true;
    }
  }
  if (!stored) {
    listener->close();
    return Error{"network settings changed while access was being applied; save once more"};
  }
  spdlog::info("authenticated shack-network listener active at {}", where);
  return {};
}

}  // namespace lumivar
