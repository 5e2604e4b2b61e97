/*
 * Keeps a TCP session with N3FJP going on a connector task and turns what the peer sends into
 * runtime events. The start function hands the loop to launchConnector; the loop dials, runs one
 * session to its end, waits and dials again until the task is stopping. Within a session, bytes go
 * from the socket through the block reader and the command parser into addEvent. The way a session
 * ended picks both the status text and the wait before the next dial.
 */
#include "integrations/n3fjp_connector.hpp"

#include <spdlog/spdlog.h>

#include <array>
#include <string_view>
#include <vector>

#include "common/timings.hpp"
#include "integrations/connector_task.hpp"
#include "integrations/logger_control.hpp"
#include "integrations/n3fjp_protocol.hpp"
#include "integrations/tcp_client.hpp"
#include "integrations/udp_socket.hpp"
#include "server/app_runtime.hpp"

namespace lumivar {

namespace {

constexpr const char* kKey = "n3fjp";
constexpr size_t kReadBuffer = 8192;

struct sessionEnd {
  bool givenUp = false;  // the peer broke the protocol: a failure, not a lost line
  std::string reason;
};

// One connected session: the greeting, then blocks until the line breaks, goes quiet, the peer
// overflows the pending text, or the connector is closed.
sessionEnd runSession(appRuntime& rt, tcpClient& conn, const n3fjpTimings& t) {
  // A greeting that cannot be written counts as a lost line, so the redial wait follows, not the
  // retry wait.
  if (auto st = conn.writeAll(n3fjpGreeting(), t.silence); !st) return {false, st.message()};
  std::array<char, kReadBuffer> buffer{};
  n3fjpBlockReader reader;
  std::vector<std::string> blocks;
  for (;;) {
    auto n = conn.readSome(buffer.data(), buffer.size(), t.silence);
    if (!n) return {false, n.message()};
    blocks.clear();
    Status framed = reader.append(std::string_view(buffer.data(), *n), blocks);
    for (auto& block : blocks) {
      decodedPayload p = parseN3FJPCommand(block);
      rt.addEvent("", kKey, p.type, std::move(p.data), block);
    }
    // Tested only after the blocks are handled: those completed by the overflowing chunk still
    // become events.
    if (!framed) return {true, framed.message()};
  }
}

}  // namespace

n3fjpTimings n3fjpTimings::fromProcess() {
  n3fjpTimings t;
  t.dial = timings().n3fjpDial;
  t.retry = timings().n3fjpRetry;
  t.redial = timings().n3fjpRedial;
  t.silence = timings().n3fjpSilence;
  return t;
}

Status startN3FJP(appRuntime& rt, const moduleConfig& module, const n3fjpTimings& t) {
  // module and t are copied because the task outlives this call's arguments; rt is only referenced
  // and must outlive the task.
  launchConnector(rt, kKey, [&rt, module, t](connectorTask& task) { runN3FJP(rt, task, module, t); });
  return {};
}

void runN3FJP(appRuntime& rt, connectorTask& task, const moduleConfig& module, const n3fjpTimings& t) {
  const std::string address = connectorAddress(module);
  const int port = connectorPort(module, kN3FJPDefaultPort);
  std::string lastProblem;
  while (!task.stopping()) {
    setLoggerStatus(rt, kKey, "connecting");
    tcpClient conn([&task] { return task.stopping(); });
    if (auto st = conn.connect(address, port, t.dial); !st) {
      if (task.stopping()) return;
      // Logged only when the text changes, so a logger left closed does not add a line at each
      // retry. A successful connect clears it, and the same failure is then logged anew.
      if (st.message() != lastProblem) spdlog::info("N3FJP connector: {}", st.message());
      lastProblem = st.message();
      setLoggerStatus(rt, kKey, "failed: " + st.message());
      task.wait(t.retry);
      continue;
    }
    spdlog::info("N3FJP connector connected to {}", udpListenAddress(address, port));
    lastProblem.clear();
    setLoggerStatus(rt, kKey, "connected");
    sessionEnd end = runSession(rt, conn, t);
    conn.close();
    if (task.stopping()) return;  // stopped while connected: the stopper sets the status
    spdlog::info("N3FJP session ended: {}", end.reason);
    if (end.givenUp) {
      setLoggerStatus(rt, kKey, "failed: " + end.reason);
      task.wait(t.retry);
    } else {
      setLoggerStatus(rt, kKey, "disconnected");
      task.wait(t.redial);
    }
  }
}

}  // namespace lumivar
