// The pieces of the desktop plug-in, implemented in gui_dialog.cpp and gui_window.cpp.
#pragma once

#include "gui_abi.h"

namespace lumivar_gui {

/** Opens the display for GTK under the program's own name (the desktop matches windows to the desktop
 *  entry by it). False when there is no display. */
bool initDisplay();

int showError(const char* caption, const char* text);

lumivar_window* windowCreate(const lumivar_window_options* options, char** error);
void windowSetMessageHandler(lumivar_window* w, lumivar_message_fn fn, void* ctx);
void windowAddStartScript(lumivar_window* w, const char* script);
void windowEval(lumivar_window* w, const char* script);
void windowSetMinSize(lumivar_window* w, int width, int height);
int windowSetIcon(lumivar_window* w, const char* path, char** error);
int windowSetIconName(lumivar_window* w, const char* name, char** error);
void windowMoveToActiveMonitor(lumivar_window* w);
void windowSetNavigationHandler(lumivar_window* w, lumivar_navigation_fn fn, void* ctx);
void windowSetCommitHandler(lumivar_window* w, lumivar_task_fn fn, void* ctx);
void windowNavigate(lumivar_window* w, const char* url);
void windowSetHTML(lumivar_window* w, const char* html);
void windowShowMaximized(lumivar_window* w);
void windowDispatch(lumivar_window* w, lumivar_task_fn fn, void* ctx, lumivar_free_fn freeCtx);
void windowRun(lumivar_window* w);
void windowDestroy(lumivar_window* w);
void windowFree(lumivar_window* w);
void freeString(char* s);

}  // namespace lumivar_gui
