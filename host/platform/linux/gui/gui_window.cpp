// The native operator window on Linux: a GTK window holding a WebKitGTK view.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "gui_parts.hpp"

// What outlives the window: queued tasks hold it and check `alive` before touching the window.
struct WindowShared {
  // Atomic because it is shared beyond the window object: a queued Task co-owns this struct and
  // can still read the flag after windowFree has deleted the lumivar_window.
  std::atomic<bool> alive{true};
};

// The signal handlers hold this struct's raw address, so it must not be deleted while the GTK
// window still exists; windowFree keeps that order.
struct lumivar_window {
  std::shared_ptr<WindowShared> shared = std::make_shared<WindowShared>();
  // Null again once onDestroy has run, as is view; the null checks in the functions below turn
  // late calls into no-ops or a "no window" error.
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  WebKitUserContentManager* content = nullptr;
  bool destroyed = false;
  // WebKit also emits WEBKIT_LOAD_FINISHED after a failed load. This flag keeps onLoadChanged from
  // reporting success for a load that onLoadFailed has already reported.
  bool loadFailed = false;
  lumivar_message_fn onMessage = nullptr;
  void* messageCtx = nullptr;
  lumivar_navigation_fn onNavigation = nullptr;
  void* navigationCtx = nullptr;
  lumivar_task_fn onCommit = nullptr;
  void* commitCtx = nullptr;
};

namespace lumivar_gui {

namespace {

// Uses malloc because the receiver releases the string through freeString, which calls std::free.
// The extra byte carries the terminator, and the result is null when the allocation fails.
char* copyString(const std::string& s) {
  char* out = static_cast<char*>(std::malloc(s.size() + 1));
  if (out) std::memcpy(out, s.c_str(), s.size() + 1);
  return out;
}

// Runs when the operator closes the window as well as when windowDestroy is called. The struct
// itself survives until windowFree; gtk_main_quit makes windowRun return.
void onDestroy(GtkWidget*, gpointer data) {
  auto* w = static_cast<lumivar_window*>(data);
  w->destroyed = true;
  w->shared->alive = false;
  w->window = nullptr;
  w->view = nullptr;
  gtk_main_quit();
}

// Values other than strings are dropped without an answer. The text is freed as soon as the
// handler returns, so the handler must copy what it wants to keep.
void onScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* w = static_cast<lumivar_window*>(data);
  if (!w->onMessage) return;
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) return;
  char* text = jsc_value_to_string(value);
  w->onMessage(w->messageCtx, text);
  g_free(text);
}

// A successful load gives onCommit and then onNavigation(1, 0). The flag is reset at the start of
// a load, so an earlier failure does not hide a later success.
void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* w = static_cast<lumivar_window*>(data);
  if (event == WEBKIT_LOAD_STARTED) w->loadFailed = false;
  if (event == WEBKIT_LOAD_COMMITTED && w->onCommit) w->onCommit(w->commitCtx);
  if (event == WEBKIT_LOAD_FINISHED && !w->loadFailed && w->onNavigation) w->onNavigation(w->navigationCtx, 1, 0);
}

// Reports the failure at once with the engine's code. Returning FALSE leaves the engine's own
// handling of the failure in place.
gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer data) {
  auto* w = static_cast<lumivar_window*>(data);
  w->loadFailed = true;
  if (w->onNavigation) w->onNavigation(w->navigationCtx, 0, error ? error->code : 0);
  return FALSE;
}

// The page's default context menu and developer tools stay off, as in a finished application.
gboolean onContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) { return TRUE; }

// Page scripts may use the clipboard without a prompt; TRUE tells the engine that the request has
// been answered.
gboolean onPermission(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) {
    webkit_permission_request_allow(request);
    return TRUE;
  }
  return FALSE;  // the engine's default
}

// New windows are never opened inside the application: the page hands external addresses to the
// host, and anything else stays in this one window.
GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

// FALSE leaves the decision to the engine, which covers navigations, new windows and responses it
// can display. A response with a MIME type it cannot display is turned into a download.
gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    // Exports arrive as downloads (blob: links with a download attribute): save them, do not show them.
    if (!webkit_response_policy_decision_is_mime_type_supported(response)) {
      webkit_policy_decision_download(decision);
      return TRUE;
    }
  }
  return FALSE;
}

// Limits the requested size to the monitor before centering. For a request of 2000x1200 on a
// 1920x1080 monitor the limits are 1856 and 984, so the window opens at 1856x984. Without a
// monitor the request is used as it is.
void clampAndCenter(GtkWindow* window, int width, int height) {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
  // A display may name no primary monitor, as is usual on Wayland; the first one serves then.
  if (!monitor && display) monitor = gdk_display_get_monitor(display, 0);
  if (monitor) {
    GdkRectangle area{};
    gdk_monitor_get_geometry(monitor, &area);
    // The margin is dropped on small monitors: 1920 wide allows 1856, but 800 wide allows the full
    // 800. The lower bounds below win over these limits, so a monitor 600 wide still gets a window
    // 640 wide.
    int maxW = area.width < 964 ? area.width : area.width - 64;
    int maxH = area.height < 716 ? area.height : area.height - 96;
    width = std::max(640, std::min(width, maxW));
    height = std::max(480, std::min(height, maxH));
  }
  gtk_window_set_default_size(window, width, height);
  gtk_window_set_position(window, GTK_WIN_POS_CENTER);
}

// One queued call. It co-owns the shared state rather than pointing at the window, which may be
// gone by the time the loop reaches it.
struct Task {
  std::shared_ptr<WindowShared> shared;
  lumivar_task_fn fn;
  void* ctx;
  lumivar_free_fn freeCtx;
};

// The flag is tested when the task runs, not when it is queued, so closing the window in between
// skips fn. G_SOURCE_REMOVE makes the source run once, after which GLib calls freeTask.
gboolean runTask(gpointer data) {
  auto* task = static_cast<Task*>(data);
  if (task->shared->alive) task->fn(task->ctx);
  return G_SOURCE_REMOVE;
}

// The source's destroy notification, called whether or not runTask called fn, so ctx is released
// in both cases.
void freeTask(gpointer data) {
  auto* task = static_cast<Task*>(data);
  if (task->freeCtx) task->freeCtx(task->ctx);
  delete task;
}

}  // namespace

// On failure *error receives a string for freeString. On success the window is still hidden and
// its callbacks are unset, so the caller can install handlers and start scripts before the first
// load.
lumivar_window* windowCreate(const lumivar_window_options* options, char** error) {
  if (!initDisplay()) {
    *error = copyString("could not open the display");
    return nullptr;
  }
  auto* w = new lumivar_window;
  // A data_dir of "/srv/x" gives "/srv/x/data" and "/srv/x/cache".
  std::string base = options->data_dir ? options->data_dir : "";
  std::string dataDir = base + "/data";
  std::string cacheDir = base + "/cache";
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new("base-data-directory", dataDir.c_str(),
                                                                   "base-cache-directory", cacheDir.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  // Both the start scripts and the page's messages go through this manager. It has to exist before
  // the view, because the view accepts it only at construction.
  w->content = webkit_user_content_manager_new();
  w->view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", w->content, nullptr));
  // The view holds its own reference to the context, so the local one can go.
  g_object_unref(context);
  if (!w->view) {
    delete w;
    *error = copyString("the browser view could not be created");
    return nullptr;
  }
  WebKitSettings* settings = webkit_web_view_get_settings(w->view);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  // The window may be shown before the page's first paint; the page's own dark ground then shows
  // through instead of a white flash.
  GdkRGBA ground{0.043, 0.067, 0.098, 1.0};
  // This is the same colour as the window's CSS below: 0.043, 0.067 and 0.098 of 255 are 0x0b,
  // 0x11 and 0x19. Change both together.
  webkit_web_view_set_background_color(w->view, &ground);

  w->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // The window can be shown before the page's first paint: the page's dark ground fills it meanwhile
  // rather than the desktop theme's light one.
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, "window { background-color: #0b1119; }", -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(w->window), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
  gtk_window_set_title(GTK_WINDOW(w->window), options->title ? options->title : "");
  clampAndCenter(GTK_WINDOW(w->window), options->width, options->height);
  // The container takes over the view's floating reference, so destroying the window also releases
  // the view.
  gtk_container_add(GTK_CONTAINER(w->window), GTK_WIDGET(w->view));

  g_signal_connect(w->window, "destroy", G_CALLBACK(onDestroy), w);
  // The signal detail, the name registered on the next line and the page's messageHandlers.lumivar
  // must agree, or messages do not arrive. Connecting before registering leaves no gap in which
  // one could be missed.
  g_signal_connect(w->content, "script-message-received::lumivar", G_CALLBACK(onScriptMessage), w);
  webkit_user_content_manager_register_script_message_handler(w->content, "lumivar");
  g_signal_connect(w->view, "load-changed", G_CALLBACK(onLoadChanged), w);
  g_signal_connect(w->view, "load-failed", G_CALLBACK(onLoadFailed), w);
  g_signal_connect(w->view, "context-menu", G_CALLBACK(onContextMenu), w);
  g_signal_connect(w->view, "permission-request", G_CALLBACK(onPermission), w);
  g_signal_connect(w->view, "create", G_CALLBACK(onCreate), w);
  g_signal_connect(w->view, "decide-policy", G_CALLBACK(onDecidePolicy), w);
  return w;
}

// Replaces the previous pair. The window does not own ctx, which must stay valid for as long as
// the page can post messages.
void windowSetMessageHandler(lumivar_window* w, lumivar_message_fn fn, void* ctx) {
  w->onMessage = fn;
  w->messageCtx = ctx;
}

// Affects documents loaded from now on, not the current one. Scripts run in the top frame before
// the page's own, in the order they were added.
void windowAddStartScript(lumivar_window* w, const char* script) {
  WebKitUserScript* s = webkit_user_script_new(script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(w->content, s);
  webkit_user_script_unref(s);
}

// Fire and forget: with no callback, the script's result and its errors are dropped. The -1 means
// the script is null-terminated.
void windowEval(lumivar_window* w, const char* script) {
  if (w->view) webkit_web_view_evaluate_javascript(w->view, script, -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void windowSetMinSize(lumivar_window* w, int width, int height) {
  if (!w->window) return;
  GdkGeometry hints{};
  hints.min_width = width;
  hints.min_height = height;
  gtk_window_set_geometry_hints(GTK_WINDOW(w->window), nullptr, &hints, GDK_HINT_MIN_SIZE);
}

// err stays null when the window is already gone, which selects the "no window" text.
int windowSetIcon(lumivar_window* w, const char* path, char** error) {
  GError* err = nullptr;
  if (!w->window || !gtk_window_set_icon_from_file(GTK_WINDOW(w->window), path, &err)) {
    *error = copyString(err ? err->message : "no window");
    if (err) g_error_free(err);
    return 1;
  }
  return 0;
}

// The theme is asked first because gtk_window_set_icon_name reports no failure of its own.
int windowSetIconName(lumivar_window* w, const char* name, char** error) {
  GtkIconTheme* theme = gtk_icon_theme_get_default();
  if (!w->window || !theme || !gtk_icon_theme_has_icon(theme, name)) {
    *error = copyString(w->window ? std::string("the icon theme has no icon named ") + name : "no window");
    return 1;
  }
  gtk_window_set_icon_name(GTK_WINDOW(w->window), name);
  return 0;
}

// Takes the monitor under the mouse pointer as the active one and moves the window to the corner
// of its work area. Call it before windowShowMaximized, so that the window is maximized there.
void windowMoveToActiveMonitor(lumivar_window* w) {
  GdkDisplay* display = gdk_display_get_default();
  if (!w->window || !display) return;
  GdkSeat* seat = gdk_display_get_default_seat(display);
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return;
  int x = 0;
  int y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, x, y);
  if (!monitor) return;
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  gtk_window_move(GTK_WINDOW(w->window), area.x, area.y);
}

void windowSetNavigationHandler(lumivar_window* w, lumivar_navigation_fn fn, void* ctx) {
  w->onNavigation = fn;
  w->navigationCtx = ctx;
}

void windowSetCommitHandler(lumivar_window* w, lumivar_task_fn fn, void* ctx) {
  w->onCommit = fn;
  w->commitCtx = ctx;
}

void windowNavigate(lumivar_window* w, const char* url) {
  if (w->view) webkit_web_view_load_uri(w->view, url);
}

void windowSetHTML(lumivar_window* w, const char* html) {
  if (w->view) webkit_web_view_load_html(w->view, html, "about:blank");
}

// The focus comes last, once the view is shown, so that key presses reach the page without a
// click.
void windowShowMaximized(lumivar_window* w) {
  if (!w->window) return;
  gtk_widget_show_all(w->window);
  gtk_window_maximize(GTK_WINDOW(w->window));
  gtk_window_present(GTK_WINDOW(w->window));
  gtk_widget_grab_focus(GTK_WIDGET(w->view));
}

// Reads w->shared right away, so w must not have been freed yet. The default priority puts the
// task ahead of ordinary idle work, which could otherwise delay it.
void windowDispatch(lumivar_window* w, lumivar_task_fn fn, void* ctx, lumivar_free_fn freeCtx) {
  auto* task = new Task{w->shared, fn, ctx, freeCtx};
  // Always queued, never run in place: a page function that asks to close the window must return
  // before the view it runs in goes away.
  g_idle_add_full(G_PRIORITY_DEFAULT, runTask, task, freeTask);
}

// If the window was closed before the loop started, its quit call has already passed and gtk_main
// would wait with nothing left to end it.
void windowRun(lumivar_window* w) {
  if (!w->destroyed) gtk_main();
}

// onDestroy runs inside gtk_widget_destroy and sets destroyed, which makes a second call do
// nothing.
void windowDestroy(lumivar_window* w) {
  if (!w->destroyed && w->window) gtk_widget_destroy(w->window);
}

// The widget goes first because onDestroy still writes to w. Tasks left in the queue then see
// alive as false through their own reference and skip fn.
void windowFree(lumivar_window* w) {
  windowDestroy(w);
  w->shared->alive = false;
  delete w;
}

}  // namespace lumivar_gui
