// A blocking error box with a caption, a text and a single OK button.
#pragma once

#include <string>

#include "common/result.hpp"

namespace lumivar::platform {

/** Shows the box and returns when the operator has closed it. Without a desktop the text goes to
 *  standard error instead. */
Status showErrorDialog(const std::string& caption, const std::string& text);

/** True when a graphical desktop is available to open windows on. */
bool hasDisplay();

}  // namespace lumivar::platform
