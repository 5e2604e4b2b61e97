#include "cluster/cluster_session.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <utility>

#include "cluster/cluster_connection.hpp"
#include "cluster/cluster_evidence.hpp"
#include "cluster/cluster_text.hpp"
#include "cluster/spot_parser.hpp"
#include "common/text.hpp"
#include "server/app_runtime.hpp"

namespace lumivar {

using Clock = std::chrono::steady_clock;

// The login schedule: name at once, password 500 ms later, post-login commands 600 ms after that. Nodes
// differ in their prompts, so nothing waits for one.
constexpr std::chrono::milliseconds kPasswordDelay{500};
constexpr std::chrono::milliseconds kPostLoginDelay{600};

// Wakes a reader task that waits to redial, when the host shuts down.
class RedialStop {
 public:
  void stop() {
    {
      std::lock_guard lock(mu_);
      stopped_ = true;
    }
    cv_.notify_all();
  }
  /** Waits `d`; true when stopped meanwhile (or before). */
  bool waitFor(std::chrono::milliseconds d) {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, d, [this] { return stopped_; });
  }
  bool stopped() {
    std::lock_guard lock(mu_);
    return stopped_;
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool stopped_ = false;
};

class ClusterSession {
 public:
  ClusterSession(std::shared_ptr<ClusterConnection> c, clusterSessionConfig s, std::string a,
                 std::shared_ptr<RedialStop> r)
      : conn(std::move(c)), settings(std::move(s)), address(std::move(a)), redialStop(std::move(r)) {}
  const std::shared_ptr<ClusterConnection> conn;
  const clusterSessionConfig settings;
  const std::string address;  // host:port, for the log
  const std::shared_ptr<RedialStop> redialStop;
};

namespace {

std::string asciiUpper(std::string s) {
  for (auto& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return s;
}

// Compare-and-set of the session's state: only while `s` is still the runtime's session.
void setStateIfCurrent(appRuntime& rt, const ClusterSession* s, const char* state) {
  std::unique_lock lock(rt.mu);
  if (rt.clusterConn.get() == s) rt.clusterLoginState = state;
}

void failIfCurrent(appRuntime& rt, const ClusterSession* s, const std::string& error) {
  std::unique_lock lock(rt.mu);
  if (rt.clusterConn.get() != s) return;
  rt.clusterLastError = error;
  rt.clusterLoginState = "failed";
}

void recordErrorIfCurrent(appRuntime& rt, const ClusterSession* s, const std::string& error) {
  std::unique_lock lock(rt.mu);
  if (rt.clusterConn.get() == s) rt.clusterLastError = error;
}

// Takes the session out of the runtime. The caller holds mu for writing.
std::shared_ptr<ClusterSession> takeSessionLocked(appRuntime& rt) {
  std::shared_ptr<ClusterSession> s = std::move(rt.clusterConn);
  rt.clusterConn.reset();
  rt.clusterConnected = false;
  return s;
}

Status writeClusterLine(appRuntime& rt, ClusterConnection& conn, std::string_view text, Clock::time_point deadline) {
  std::string line = trimSpace(text);
  if (line.empty()) return {};
  std::lock_guard lock(rt.clusterWriteMu);
  return conn.writeLine(line, deadline);
}

// Login name, password and post-login commands on the fixed schedule. False when a login line could not
// be written (the state is then "failed").
bool sendLogin(appRuntime& rt, const ClusterSession& s) {
  const auto& cfg = s.settings;
  auto& conn = *s.conn;
  const auto deadline = Clock::now() + rt.clusterTiming.loginDeadline;
  auto loginWrite = [&](const std::string& text) {
    Status st = Clock::now() >= deadline ? Status(Error{"cluster login timed out"})
                                         : writeClusterLine(rt, conn, text, deadline);
    if (!st) failIfCurrent(rt, &s, st.message());
    return st.isOk();
  };
  if (trimSpace(cfg.loginName).empty()) return true;
  setStateIfCurrent(rt, &s, "logging_in");
  if (!loginWrite(cfg.loginName)) return false;
  if (!cfg.password.empty()) {
    conn.pause(kPasswordDelay);
    if (!loginWrite(cfg.password)) return false;
  }
  auto commands = splitPostLogin(cfg.postLogin);
  if (!commands.empty()) {
    conn.pause(kPostLoginDelay);
    for (const auto& c : commands) {
      if (Clock::now() < deadline) (void)writeClusterLine(rt, conn, c, deadline);
    }
  }
  setStateIfCurrent(rt, &s, "login_sent");
  return true;
}

void handleLine(appRuntime& rt, const ClusterSession& s, const std::string& received) {
  std::string line = cleanClusterLine(received);
  touchClusterService(rt);
  if (auto spot = parseDXClusterLine(line, std::chrono::system_clock::now())) {
    setStateIfCurrent(rt, &s, "operational");
    rt.addEvent("", "dxcluster", "spot", spotToJSON(*spot), line);
    return;
  }
  rt.addEvent("", "dxcluster", "console", nlohmann::json{{"line", line}}, line);
}

// After the node dropped a session: dial again with its settings, waiting first/2×…/max between
// attempts, until a dial succeeds (the new session has its own reader), the operator connects,
// disconnects or the internet is marked gone (the epoch moves on), or the host shuts down. The state
// reads "reconnecting" with the attempt number; a failed attempt leaves its reason as the last error.
void redialCluster(appRuntime& rt, const std::shared_ptr<ClusterSession>& s, uint64_t epoch) {
  auto wait = rt.clusterTiming.redialFirst;
  for (int attempt = 1;; ++attempt) {
    {
      std::unique_lock lock(rt.mu);
      if (rt.clusterRedialEpoch != epoch || rt.clusterConn) return;
      rt.clusterLoginState = "reconnecting";
      rt.clusterRedialAttempt = attempt;
    }
    if (s->redialStop->waitFor(wait)) return;
    {
      std::shared_lock lock(rt.mu);
      if (rt.clusterRedialEpoch != epoch || rt.clusterConn) return;
    }
    spdlog::info("DX cluster: redialling {} (attempt {})", s->address, attempt);
    auto out = connectCluster(rt, s->settings, [stop = s->redialStop] { return stop->stopped(); });
    if (out.status == 200) return;
    wait = std::min(wait * 2, rt.clusterTiming.redialMax);
  }
}

// The reader task of one session: login, then every line until the stream ends or is closed. A session
// the node ended (not one closed here, nor one whose login failed) is dialled again.
void readCluster(appRuntime& rt, const std::shared_ptr<ClusterSession>& s) {
  auto& conn = *s->conn;
  if (sendLogin(rt, *s)) {
    while (!conn.isClosed()) {
      auto r = conn.readLine();
      if (r.kind == clusterReadResult::Line) {
        if (conn.isClosed()) break;
        handleLine(rt, *s, r.text);
        continue;
      }
      if (r.kind == clusterReadResult::Failed) {
        spdlog::info("DX cluster session with {} ended: {}", s->address, r.text);
        recordErrorIfCurrent(rt, s.get(), r.text);
      } else if (r.kind == clusterReadResult::End) {
        spdlog::info("DX cluster session with {} ended: the node closed the connection", s->address);
        recordErrorIfCurrent(rt, s.get(), "the node closed the connection");
      }
      break;
    }
  }
  conn.close();
  uint64_t epoch = 0;
  {
    std::unique_lock lock(rt.mu);
    if (rt.clusterConn != s) return;
    takeSessionLocked(rt);
    if (rt.clusterLoginState == "failed") return;
    rt.clusterLoginState = "disconnected";
    epoch = rt.clusterRedialEpoch;
  }
  redialCluster(rt, s, epoch);
}

Status readText(const nlohmann::json& body, const char* key, std::string& out) {
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) {
    out.clear();
    return {};
  }
  if (!it->is_string()) return Error{std::string(key) + " must be text"};
  out = it->get<std::string>();
  return {};
}

}  // namespace

std::optional<clusterSessionConfig> savedClusterSettings(appRuntime& rt) {
  std::shared_lock lock(rt.mu);
  if (rt.clusterConn) return std::nullopt;
  clusterSessionConfig s;
  s.host = rt.cfg.DXClusterHost;
  s.port = rt.cfg.DXClusterPort;
  s.loginName = trimSpace(rt.cfg.DXClusterLoginName).empty() ? rt.cfg.Callsign : rt.cfg.DXClusterLoginName;
  s.password = rt.cfg.DXClusterPassword;
  s.useTLS = rt.cfg.DXClusterUseTLS;
  s.postLogin = rt.cfg.DXClusterPostLogin;
  return s;
}

Status applyClusterOverrides(clusterSessionConfig& s, const nlohmann::json& body) {
  if (body.is_null()) {
    s.useTLS = false;
    return {};
  }
  if (!body.is_object()) return Error{"settings must be a JSON object"};
  std::string host, login, password, postLogin;
  for (auto [key, out] : {std::pair{"host", &host}, std::pair{"login_name", &login}, std::pair{"password", &password},
                          std::pair{"post_login", &postLogin}}) {
    if (auto st = readText(body, key, *out); !st) return st;
  }
  int64_t port = 0;
  if (auto it = body.find("port"); it != body.end() && !it->is_null()) {
    if (!it->is_number_integer()) return Error{"port must be a whole number"};
    port = it->is_number_unsigned() ? static_cast<int64_t>(std::min<uint64_t>(it->get<uint64_t>(), INT64_MAX))
                                    : it->get<int64_t>();
  }
  bool tls = false;
  if (auto it = body.find("use_tls"); it != body.end() && !it->is_null()) {
    if (!it->is_boolean()) return Error{"use_tls must be true or false"};
    tls = it->get<bool>();
  }
  if (!trimSpace(host).empty()) s.host = trimSpace(host);
  if (port > 0) s.port = port;
  if (!trimSpace(login).empty()) s.loginName = asciiUpper(trimSpace(login));
  if (!password.empty()) s.password = password;
  s.useTLS = tls;
  if (!postLogin.empty()) s.postLogin = postLogin;
  return {};
}

Status validateClusterSettings(const clusterSessionConfig& s) {
  // Each is written as one line: a control character (a break, a NUL that ends a C string on the
  // node, a Unicode line separator) could make it more than one, or something else.
  if (!isPrintableText(s.loginName) || !isPrintableText(s.password)) return Error{kInvalidClusterSettings};
  for (const auto& c : splitPostLogin(s.postLogin)) {
    if (!isPrintableText(c)) return Error{kInvalidClusterSettings};
  }
  if (trimSpace(s.host).empty() || s.port < 1 || s.port > 65535) return Error{kInvalidClusterHostPort};
  return {};
}

clusterOutcome connectCluster(appRuntime& rt, const clusterSessionConfig& s, const std::function<bool()>& cancelled) {
  std::string host = trimSpace(s.host);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  auto conn = std::make_shared<ClusterConnection>();
  const std::string address = clusterDialAddress(host, static_cast<int>(s.port));
  if (auto st = conn->dial({host, static_cast<int>(s.port), s.useTLS}, rt.clusterTiming.dial, cancelled); !st) {
    spdlog::info("DX cluster connection to {} failed: {}", address, st.message());
    std::unique_lock lock(rt.mu);
    if (!rt.clusterConn) {
      rt.clusterLastError = st.message();
      rt.clusterLoginState = "failed";
    }
    return {502, st.message()};
  }
  auto redialStop = std::make_shared<RedialStop>();
  auto session = std::make_shared<ClusterSession>(conn, s, address, redialStop);
  {
    std::unique_lock lock(rt.mu);
    if (rt.clusterConn) {
      // Another connect finished its dial first; that session stays the only one.
      lock.unlock();
      conn->close();
      return {200, "", true};
    }
    rt.clusterConn = session;
    rt.clusterConnected = true;
    rt.clusterLoginState = "connected";
    rt.clusterLastError.clear();
    rt.clusterRedialAttempt = 0;
  }
  spdlog::info("DX cluster connected to {} ({})", address, s.useTLS ? "TLS" : "plain TCP");
  touchClusterService(rt);
  bool started = rt.clusterTasks.start([&rt, session] { readCluster(rt, session); },
                                       [conn, redialStop] {
                                         conn->close();
                                         redialStop->stop();
                                       });
  if (!started) {
    conn->close();
    std::unique_lock lock(rt.mu);
    if (rt.clusterConn == session) {
      takeSessionLocked(rt);
      rt.clusterLoginState = "disconnected";
    }
    return {502, "the host is shutting down"};
  }
  return {};
}

clusterOutcome sendClusterCommand(appRuntime& rt, const std::string& command) {
  std::shared_ptr<ClusterSession> s;
  {
    std::shared_lock lock(rt.mu);
    s = rt.clusterConn;
  }
  if (!s) return {409, "DX cluster is not connected"};
  if (auto st = writeClusterLine(rt, *s->conn, command, Clock::now() + rt.clusterTiming.commandWrite); !st) {
    return {502, st.message()};
  }
  rt.addEvent("", "dxcluster", "command", nlohmann::json{{"command", command}}, "> " + command);
  return {};
}

void disconnectCluster(appRuntime& rt) {
  std::shared_ptr<ClusterSession> s;
  {
    std::unique_lock lock(rt.mu);
    s = takeSessionLocked(rt);
    rt.clusterLoginState = "disconnected";
    rt.clusterRedialAttempt = 0;
    ++rt.clusterRedialEpoch;
  }
  if (s) s->conn->close();
}

void markClusterOffline(appRuntime& rt, const std::string& reason) {
  std::shared_ptr<ClusterSession> s;
  {
    std::unique_lock lock(rt.mu);
    s = takeSessionLocked(rt);
    rt.clusterLoginState = "offline";
    rt.clusterRedialAttempt = 0;
    ++rt.clusterRedialEpoch;
    if (!trimSpace(reason).empty()) rt.clusterLastError = reason;
  }
  if (s) s->conn->close();
}

void stopCluster(appRuntime& rt) {
  std::shared_ptr<ClusterSession> s;
  {
    std::unique_lock lock(rt.mu);
    s = takeSessionLocked(rt);
    ++rt.clusterRedialEpoch;
  }
  if (s) s->conn->close();
  rt.clusterTasks.stopAndJoin();
}

}  // namespace lumivar
