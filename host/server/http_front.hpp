// The HTTP server in front of the route table: listening, admission, static files, and a graceful stop.
#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "common/result.hpp"
#include "server/http_message.hpp"
#include "server/route_table.hpp"

namespace lumivar {

class appRuntime;

inline constexpr std::chrono::seconds kReadHeaderTimeout{8};
inline constexpr size_t kMaxRequestBody = 4u << 20;  // above every handler's own limit

class HttpFront {
 public:
  HttpFront(appRuntime& rt, const RouteTable& routes);
  ~HttpFront();
  HttpFront(const HttpFront&) = delete;
  HttpFront& operator=(const HttpFront&) = delete;

  /** Binds 127.0.0.1:port (port 0: a free port the system picks) and returns the bound port. */
  Result<int> bindLoopback(int port);

  /** Serves on a background thread. `onFailure` runs when serving ends other than through shutdown. */
  void serve(std::function<void(const std::string&)> onFailure);

  /** Stops accepting and waits up to `grace` for requests in progress. True when everything ended;
   *  false when requests were still running (the serving thread is then left to the process exit). */
  bool shutdown(std::chrono::milliseconds grace);

 private:
  void configure();
  bool handleBeforeRouting(const httplib::Request& req, httplib::Response& res);
  void serveStatic(const HttpRequest& req, HttpResponse& res);
  void runRoute(const Route& route, const httplib::Request& req, httplib::Response& res);

  appRuntime& rt_;
  const RouteTable& routes_;
  httplib::Server svr_;
  std::thread thread_;
  std::mutex doneMu_;
  std::condition_variable doneCv_;
  bool done_ = false;
  bool stopping_ = false;
  bool abandoned_ = false;
};

}  // namespace lumivar
