// Shared set-up of the cluster tests: a runtime in a temporary home with the "dxcluster" module on and
// the station call K1ABC, requests to the three routes, and readers of the state the status shows.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "cluster/cluster_endpoints.hpp"
#include "server/app_runtime.hpp"
#include "support/line_server.hpp"
#include "support/temp_home.hpp"

namespace lumivar::testing {

class ClusterFixture : public ::testing::Test {
 protected:
  void SetUp() override { rt = makeRuntime(defaultConfig()); }
  void TearDown() override { rt->closeAll(); }

  static std::unique_ptr<appRuntime> makeRuntime(appConfig cfg) {
    cfg.Callsign = "K1ABC";
    cfg.DXClusterHost = "127.0.0.1";
    cfg.Modules["dxcluster"].Enabled = true;
    return std::make_unique<appRuntime>("integration", cfg, "");
  }

  /** Points the saved settings at a line server. */
  void useServer(const LineServer& server) {
    std::unique_lock lock(rt->mu);
    rt->cfg.DXClusterPort = server.port();
  }

  using Handler = void (*)(appRuntime&, const HttpRequest&, HttpResponse&);
  HttpResponse call(Handler h, const std::string& body = "", const std::string& method = "POST") {
    HttpRequest req;
    req.method = method;
    req.body = body;
    if (!body.empty()) req.setHeader("Content-Type", "application/json");
    HttpResponse res;
    h(*rt, req, res);
    return res;
  }
  HttpResponse connect(const std::string& body = "") { return call(handleClusterConnect, body); }
  HttpResponse command(const std::string& text) {
    return call(handleClusterCommand, nlohmann::json{{"command", text}}.dump());
  }
  HttpResponse disconnect() { return call(handleClusterDisconnect); }

  std::string state() {
    std::shared_lock lock(rt->mu);
    return rt->clusterLoginState;
  }
  std::string lastError() {
    std::shared_lock lock(rt->mu);
    return rt->clusterLastError;
  }
  bool connected() {
    std::shared_lock lock(rt->mu);
    return rt->clusterConnected;
  }
  bool waitForState(const std::string& want) {
    return waitUntil([&] { return state() == want; });
  }
  /** The "dxcluster" events of one type, oldest first. */
  std::vector<integrationEvent> events(const std::string& type) {
    std::shared_lock lock(rt->mu);
    std::vector<integrationEvent> out;
    for (const auto& e : rt->events) {
      if (e.source == "dxcluster" && e.type == type) out.push_back(e);
    }
    return out;
  }
  static std::vector<std::string> texts(const std::vector<LineServer::Received>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) out.push_back(l.text);
    return out;
  }

  TempHome home;
  std::unique_ptr<appRuntime> rt;
};

}  // namespace lumivar::testing
