/*
 * Builds the startup failure text and shows it in a blocking dialog, adding the diagnostic log
 * path so the operator can find the details.
 */
#include "launch/startup_error.hpp"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "launch/identity.hpp"
#include "launch/paths.hpp"
#include "platform/dialog.hpp"

namespace lumivar {

std::string startupErrorText(const std::string& title, const std::string& message, const std::string& logPath) {
  return fmt::format("{}\n\n{}\n\nDiagnostic log:\n{}", title, message, logPath);
}

void showStartupError(const std::string& title, const Status& err) {
  if (err.isOk()) return;
  std::string text = startupErrorText(title, err.message(), diagnosticLogPath());
  // The caption is taken by the product name, so `title` travels as the first line of the text.
  if (auto st = platform::showErrorDialog(kProductName, text); !st) {
    spdlog::info("startup error dialog failed: {}", st.message());
  }
}

}  // namespace lumivar
