/*
 * Keeps one serial connection going on a background task and publishes what it hears in the
 * runtime's status and event log. connectGPS opens the port on the caller's thread, resets the
 * status and starts the task, which reads until the stream breaks and then reopens it, over and
 * over, until it is stopped. gpsControlMu puts connects and stops in sequence; gpsMu guards the
 * status, the current stream and the stop source. superviseGPS must not take gpsControlMu, because
 * stopping joins the task while holding it. readOneNMEAFix stands apart, with a stream of its own.
 */
#include "gps/gps_supervisor.hpp"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <shared_mutex>
#include <stop_token>

#include "common/clock.hpp"
#include "common/text.hpp"
#include "gps/nmea_lines.hpp"
#include "gps/nmea_parser.hpp"
#include "integrations/utf8_text.hpp"
#include "server/app_runtime.hpp"

namespace lumivar {

namespace {

using Stream = std::shared_ptr<platform::SerialPort>;
constexpr size_t kReadChunk = 4096;

// Waits `d` unless the token stops first; true when the whole wait passed.
bool waitUnlessStopped(const std::stop_token& token, std::chrono::milliseconds d) {
  std::mutex m;
  std::condition_variable_any cv;
  std::unique_lock lock(m);
  // Nothing notifies this local variable, so only the timeout or the token ends the wait; the
  // false predicate keeps a spurious wakeup from cutting it short.
  cv.wait_for(lock, token, d, [] { return false; });
  return !token.stop_requested();
}

// What the reader of one connection keeps between lines.
struct gpsReader {
  appRuntime& rt;
  std::string port;
  int64_t baud;
  gpsNMEAParser parser;
  nlohmann::json lastFixEvent;  // the data of the last "fix" event, so an unchanged fix is not repeated
};

void handleLine(gpsReader& r, const nmeaLine& line) {
  // Only the error changes here; the parser, the fix and the last sentence stay as they were.
  if (line.overflow) {
    std::unique_lock lock(r.rt.gpsMu);
    r.rt.gpsStatus.lastError = kNMEALineTooLong;
    return;
  }
  std::string text = trimSpace(line.text);
  if (text.empty()) return;
  // The parser belongs to the supervising thread, so parsing needs no lock; gpsMu is taken only to
  // publish the outcome.
  auto parsed = r.parser.parseLine(text, std::chrono::system_clock::now());
  {
    std::unique_lock lock(r.rt.gpsMu);
    r.rt.gpsStatus.lastSentence = validUTF8(text);
    // An error keeps the old fix, true replaces it and clears the error, and false changes nothing
    // but the last sentence.
    if (!parsed) {
      r.rt.gpsStatus.lastError = parsed.message();
    } else if (*parsed) {
      r.rt.gpsStatus.fix = r.parser.fix();
      r.rt.gpsStatus.lastError.clear();
    }
  }
  if (!parsed || !*parsed) return;
  r.rt.touch("gps");
  const gpsFix& fix = r.parser.fix();
  nlohmann::json data = {{"grid", fix.grid},       {"latitude", fix.latitude},     {"longitude", fix.longitude},
                         {"quality", fix.quality}, {"satellites", fix.satellites}, {"port", r.port},
                         {"baud", r.baud}};
  // A receiver repeats itself several times a second; the log keeps room for other sources by
  // recording a fix only when what it says changed.
  if (data == r.lastFixEvent) return;
  r.lastFixEvent = data;
  r.rt.addEvent("", "gps", "fix", std::move(data));
}

// Reads lines from the stream into the running fix until it ends, fails or the token stops. Returns
// the failure's text, or empty when the stream simply ended.
std::string consumeGPSStream(const std::stop_token& token, gpsReader& r, platform::SerialPort& stream,
                             std::chrono::milliseconds readWait) {
  nmeaLineSplitter splitter;
  char buf[kReadChunk];
  while (!token.stop_requested()) {
    auto got = stream.read(buf, sizeof buf, readWait);
    if (!got) return got.message();
    if (got->ended) return "";
    for (const auto& line : splitter.feed(std::string_view(buf, got->bytes))) {
      // One chunk can hold several lines, so the token is checked per line to end soon after a
      // stop.
      if (token.stop_requested()) return "";
      handleLine(r, line);
    }
  }
  return "";
}

// The body of the task: each pass of the outer loop is the life of one connection. Only a stop
// leaves the loop, as failed openings are retried without limit.
void superviseGPS(const std::stop_token& token, appRuntime& rt, Stream stream, const std::string& port, int64_t baud,
                  const gpsAccess& io, const gpsTimings& timing) {
  gpsReader reader{rt, port, baud, {}, {}};
  while (true) {
    std::string reason;
    {
      // Closes the stream from the stopping thread instead of waiting for the read to time out.
      // The callback refers to `stream`, so it must be gone before that variable is reassigned;
      // its destructor waits for a callback still running.
      std::stop_callback closeOnStop(token, [&stream] { (void)stream->close(); });
      reason = consumeGPSStream(token, reader, *stream, timing.readWait);
    }
    (void)stream->close();
    {
      std::unique_lock lock(rt.gpsMu);
      // stopGPSLocked may already have taken the stream out, so only this connection's own pointer
      // is cleared.
      if (rt.gpsStream == stream) rt.gpsStream.reset();
      rt.gpsStatus.connected = false;
    }
    // Checked before anything is reported, so a requested stop is not logged as a lost connection.
    if (token.stop_requested()) return;

    if (reason.empty()) reason = "GPS serial stream ended unexpectedly";
    {
      std::unique_lock lock(rt.gpsMu);
      rt.gpsStatus.reconnecting = true;
      rt.gpsStatus.reconnectAttempts = 1;
      rt.gpsStatus.lastError = reason;
    }
    rt.addEvent("", "gps", "reconnecting", {{"port", port}, {"baud", baud}, {"attempt", 1}, {"reason", reason}});

    int64_t attempt = 1;
    Stream next;
    while (!next) {
      if (!waitUnlessStopped(token, gpsReconnectDelay(timing, attempt))) return;
      auto opened = io.open(port, baud);
      if (opened) {
        next = *opened;
        break;
      }
      // Raised before it is published, so status and event name the attempt to come: after the
      // first failed opening both say 2.
      ++attempt;
      {
        std::unique_lock lock(rt.gpsMu);
        rt.gpsStatus.reconnecting = true;
        rt.gpsStatus.reconnectAttempts = attempt;
        rt.gpsStatus.lastError = opened.message();
      }
      rt.addEvent("", "gps", "reconnect_failed",
                  {{"port", port}, {"baud", baud}, {"attempt", attempt}, {"error", opened.message()}});
    }
    {
      std::unique_lock lock(rt.gpsMu);
      // Catches a stop that came while the port was being opened, so the new stream is closed
      // instead of published. A stop after this block is seen at the start of the next read loop.
      if (token.stop_requested()) {
        lock.unlock();
        (void)next->close();
        return;
      }
      rt.gpsStream = next;
      rt.gpsStatus.connected = true;
      rt.gpsStatus.reconnecting = false;
      rt.gpsStatus.reconnectAttempts = 0;
      rt.gpsStatus.reconnects += 1;
      rt.gpsStatus.lastConnectedAt = nowRFC3339();
      rt.gpsStatus.lastError.clear();
    }
    rt.addEvent("", "gps", "reconnected", {{"port", port}, {"baud", baud}, {"after_attempts", attempt}});
    stream = std::move(next);
    reader.parser = gpsNMEAParser{};  // the stream may now come from another receiver
    // Null equals no fix data, so the first fix after a reopening is logged even if the position
    // is the same.
    reader.lastFixEvent = nullptr;
  }
}

// stopGPS with gpsControlMu held.
void stopGPSLocked(appRuntime& rt) {
  std::stop_source cancel;
  Stream stream;
  {
    std::unique_lock lock(rt.gpsMu);
    // Leaves a source without a stop state behind, so a second stop finds nothing to request.
    cancel = std::exchange(rt.gpsCancel, std::stop_source(std::nostopstate));
    stream = std::exchange(rt.gpsStream, nullptr);
    rt.gpsStatus.connected = false;
    rt.gpsStatus.reconnecting = false;
    rt.gpsStatus.reconnectAttempts = 0;
  }
  // gpsMu must be free from here to the join, because the task takes it on its way out and would
  // otherwise deadlock.
  if (cancel.stop_possible()) cancel.request_stop();
  if (stream) (void)stream->close();
  if (rt.gpsTask.joinable()) {
    rt.gpsTask.request_stop();
    rt.gpsTask.join();
  }
  // The task may have been between two steps when it was stopped; leave the status settled.
  std::unique_lock lock(rt.gpsMu);
  rt.gpsStream.reset();
  rt.gpsStatus.connected = false;
  rt.gpsStatus.reconnecting = false;
  rt.gpsStatus.reconnectAttempts = 0;
}

}  // namespace

bool gpsBaudSupported(int64_t baud) {
  const auto& bauds = supportedGPSBauds();
  return std::find(bauds.begin(), bauds.end(), baud) != bauds.end();
}

std::chrono::milliseconds gpsReconnectDelay(const gpsTimings& t, int64_t attempt) {
  auto delay = t.reconnectFirst;
  // With the default 500 and 5000 ms, attempt 4 gives 4000 and attempt 5 reaches 8000, cut to
  // 5000. Doubling ends at the maximum, so a high attempt number cannot overflow.
  for (int64_t k = 1; k < attempt && delay < t.reconnectMax; ++k) delay *= 2;
  return std::min(delay, t.reconnectMax);
}

Status connectGPS(appRuntime& rt, const std::string& portText, int64_t baud) {
  auto port = normalizeGPSPort(portText);
  if (!port) return port.status();
  if (!gpsBaudSupported(baud)) return Error{"unsupported GPS baud rate"};
  // A bad port name or speed has returned by now and left a running connection alone; past this
  // point the old connection is gone even if the opening fails.
  std::lock_guard control(rt.gpsControlMu);
  stopGPSLocked(rt);
  if (rt.shutdown.raised()) return Error{"the host is shutting down"};
  auto opened = rt.gpsIO.open(*port, baud);
  if (!opened) {
    setGPSError(rt, opened.message());
    return opened.status();
  }
  Stream stream = *opened;
  std::string now = nowRFC3339();
  {
    std::unique_lock lock(rt.gpsMu);
    rt.gpsStream = stream;
    // Starting from a fresh status drops the previous receiver's fix, error and reconnect count.
    // This happens before the task starts, so it cannot overwrite anything the task publishes.
    gpsRuntimeStatus fresh;
    fresh.connected = true;
    fresh.port = *port;
    fresh.baud = baud;
    fresh.startedAt = now;
    fresh.lastConnectedAt = now;
    rt.gpsStatus = std::move(fresh);
  }
  rt.addEvent("", "gps", "connected", {{"port", *port}, {"baud", baud}});
  // The task gets copies of the access functions and timings, so later changes to them apply from
  // the next connect. It refers to `rt`, which must therefore outlive it.
  rt.gpsTask = std::jthread([&rt, stream, port = *port, baud, io = rt.gpsIO, timing = rt.gpsTiming](
                                std::stop_token token) { superviseGPS(token, rt, stream, port, baud, io, timing); });
  std::unique_lock lock(rt.gpsMu);
  rt.gpsCancel = rt.gpsTask.get_stop_source();
  return {};
}

void stopGPS(appRuntime& rt) {
  std::lock_guard control(rt.gpsControlMu);
  stopGPSLocked(rt);
}

void setGPSError(appRuntime& rt, const std::string& message) {
  std::unique_lock lock(rt.gpsMu);
  rt.gpsStatus.lastError = message;
}

gpsRuntimeStatus gpsStatusSnapshot(appRuntime& rt) {
  gpsRuntimeStatus status;
  {
    // The two locks are taken in turn and never nested, so no lock order arises between them here.
    std::shared_lock lock(rt.gpsMu);
    status = rt.gpsStatus;
  }
  {
    std::shared_lock lock(rt.mu);
    status.autoConnect = rt.cfg.GPSAutoConnect;
    status.autoApply = rt.cfg.GPSAutoApply;
    status.autoRecalculate = rt.cfg.GPSAutoRecalculate;
    status.staleSeconds = rt.cfg.GPSStaleSeconds >= 1 ? rt.cfg.GPSStaleSeconds : 15;
  }
  if (!status.fix.receivedAt.empty()) {
    std::chrono::duration<double> age = std::chrono::system_clock::now() - status.fix.receivedTime;
    // The system clock can be set back, which would make the age negative.
    status.fix.ageSeconds = std::max(0.0, age.count());
    status.fix.stale = status.fix.ageSeconds > static_cast<double>(status.staleSeconds);
  }
  return status;
}

Result<gpsFix> readOneNMEAFix(const gpsAccess& io, const std::function<bool()>& cancelled, const std::string& port,
                              int64_t baud, std::chrono::milliseconds limit, std::chrono::milliseconds readWait) {
  using Clock = std::chrono::steady_clock;
  // Set before the opening, so a slow open uses up part of the limit.
  auto deadline = Clock::now() + limit;
  auto opened = io.open(port, baud);
  if (!opened) return Error{opened.message()};
  Stream stream = *opened;
  auto finish = [&stream](Result<gpsFix> r) {
    (void)stream->close();
    return r;
  };
  gpsNMEAParser parser;
  nmeaLineSplitter splitter;
  char buf[kReadChunk];
  while (true) {
    if (cancelled && cancelled()) return finish(Error{"cancelled"});
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left <= std::chrono::milliseconds(0)) return finish(Error{"no valid NMEA fix within the time limit"});
    // With 200 ms left and a readWait of 750, the read waits 200, so the limit is not overrun by a
    // whole read.
    auto got = stream->read(buf, sizeof buf, std::min(left, readWait));
    if (!got) return finish(Error{got.message()});
    if (got->ended) return finish(Error{"no valid NMEA fix received"});
    for (const auto& line : splitter.feed(std::string_view(buf, got->bytes))) {
      if (line.overflow) continue;
      auto parsed = parser.parseLine(line.text, std::chrono::system_clock::now());
      // Parse errors are skipped, since a port at the wrong speed yields garbage; only the limit,
      // a cancel or the stream ends the search.
      if (parsed && *parsed && parser.fix().valid) return finish(parser.fix());
    }
  }
}

}  // namespace lumivar
