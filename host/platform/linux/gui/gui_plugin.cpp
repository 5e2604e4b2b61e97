// The desktop plug-in's entry: the function table of gui_abi.h.
#include "gui_abi.h"
#include "gui_parts.hpp"

namespace {

// The initializers are positional, so their order must match the members of lumivar_gui_api
// exactly. Swapping two entries of the same signature, such as windowNavigate and windowSetHTML,
// would still compile and call the wrong function.
const lumivar_gui_api kApi{
    LUMIVAR_GUI_ABI_VERSION,
    lumivar_gui::showError,
    lumivar_gui::windowCreate,
    lumivar_gui::windowSetMessageHandler,
    lumivar_gui::windowAddStartScript,
    lumivar_gui::windowEval,
    lumivar_gui::windowSetMinSize,
    lumivar_gui::windowSetIcon,
    lumivar_gui::windowMoveToActiveMonitor,
    lumivar_gui::windowSetNavigationHandler,
    lumivar_gui::windowNavigate,
    lumivar_gui::windowSetHTML,
    lumivar_gui::windowShowMaximized,
    lumivar_gui::windowDispatch,
    lumivar_gui::windowRun,
    lumivar_gui::windowDestroy,
    lumivar_gui::windowFree,
    lumivar_gui::freeString,
    lumivar_gui::windowSetIconName,
    lumivar_gui::windowSetCommitHandler,
};

}  // namespace

// C linkage keeps the name unmangled, so the host's dlsym lookup finds it.
extern "C" __attribute__((visibility("default"))) const lumivar_gui_api* lumivar_gui_get_api(void) { return &kApi; }
