// The failure dialog shown when a launch path cannot start.
#pragma once

#include <string>

#include "common/result.hpp"

namespace lumivar {

/** "title\n\nmessage\n\nDiagnostic log:\n<path>" */
std::string startupErrorText(const std::string& title, const std::string& message, const std::string& logPath);

/** Shows the blocking error dialog (caption: the product name); does nothing for a success status.
 *  A dialog that cannot be shown is only logged. */
void showStartupError(const std::string& title, const Status& err);

}  // namespace lumivar
