// Loads the desktop plug-in (lumivar-gui.so, next to the program) on first use.
#pragma once

#include "common/result.hpp"
#include "platform/linux/gui/gui_abi.h"

namespace lumivar::platform {

/** The plug-in's function table, or why it could not be loaded. Loaded once; safe from any thread. */
Result<const lumivar_gui_api*> guiPlugin();

}  // namespace lumivar::platform
