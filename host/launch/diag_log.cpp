/*
 * Points spdlog's default logger at a private append-mode file, or at standard error when that
 * file cannot be opened. Opening and closing both replace the whole default logger, so code that
 * logs through spdlog's free functions follows the switch.
 */
#include "launch/diag_log.hpp"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <cstdio>
#include <memory>
#include <mutex>

#include "platform/files.hpp"

namespace lumivar {

namespace {

constexpr const char* kPattern = "%Y/%m/%d %H:%M:%S %v";

// A sink over a stream the platform layer opened (0600, no links followed), flushed line by line so
// that the log is complete even when the process is killed.
class StreamSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  // Takes ownership of `f`, which the destructor closes.
  explicit StreamSink(std::FILE* f) : file_(f) {}
  ~StreamSink() override {
    if (file_) std::fclose(file_);
  }

 protected:
  // base_sink calls this with its mutex held, so lines from several threads stay whole without a
  // lock here.
  void sink_it_(const spdlog::details::log_msg& msg) override {
    spdlog::memory_buf_t formatted;
    formatter_->format(msg, formatted);
    std::fwrite(formatted.data(), 1, formatted.size(), file_);
    std::fflush(file_);
  }
  void flush_() override { std::fflush(file_); }

 private:
  std::FILE* file_;
};

void useLogger(std::shared_ptr<spdlog::sinks::sink> sink) {
  auto logger = std::make_shared<spdlog::logger>("lumivar", std::move(sink));
  logger->set_pattern(kPattern, spdlog::pattern_time_type::local);
  logger->set_level(spdlog::level::info);
  logger->flush_on(spdlog::level::info);
  spdlog::set_default_logger(std::move(logger));
}

}  // namespace

void openDiagnosticLog(const std::string& path) {
  auto file = platform::openPrivateAppend(path);
  if (file) {
    useLogger(std::make_shared<StreamSink>(*file));
    return;
  }
  useLogger(std::make_shared<spdlog::sinks::stderr_sink_mt>());
  // Logged after the switch, so the reason itself reaches standard error.
  spdlog::info("diagnostic log not used: {}", file.message());
}

void closeDiagnosticLog() {
  spdlog::default_logger()->flush();
  // Replacing the logger drops its reference to the file sink, whose destructor closes the file.
  useLogger(std::make_shared<spdlog::sinks::stderr_sink_mt>());
}

}  // namespace lumivar
