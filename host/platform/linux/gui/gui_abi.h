/* The boundary between the host and its desktop plug-in (lumivar-gui.so). The plug-in holds everything
   that needs GTK and WebKitGTK, so the host itself starts without loading the desktop libraries and
   loads them only when it has a window or a dialog to show. Plain C so that both sides agree on the
   layout. Every window function except window_dispatch must be called on the window's own thread. */
#ifndef LUMIVAR_GUI_ABI_H
#define LUMIVAR_GUI_ABI_H

#ifdef __cplusplus
extern "C" {
#endif

#define LUMIVAR_GUI_ABI_VERSION 4

typedef struct lumivar_window lumivar_window;

struct lumivar_window_options {
  const char* title;
  int width;
  int height;
  const char* data_dir; /* the browser engine's data and cache live below it */
};

/* A message the page posted with window.webkit.messageHandlers.lumivar.postMessage(text). */
typedef void (*lumivar_message_fn)(void* ctx, const char* message);
/* A top-level navigation ended: success 1, or 0 with the engine's error number. */
typedef void (*lumivar_navigation_fn)(void* ctx, int success, int error_code);
typedef void (*lumivar_task_fn)(void* ctx);
typedef void (*lumivar_free_fn)(void* ctx);

struct lumivar_gui_api {
  int abi_version;
  /* Shows a modal error box and returns when the operator has closed it. 0 on success. */
  int (*show_error)(const char* caption, const char* text);

  /* Creates the hidden window with its browser view, or NULL with *error set (free with free_string). */
  lumivar_window* (*window_create)(const struct lumivar_window_options* options, char** error);
  void (*window_set_message_handler)(lumivar_window* w, lumivar_message_fn fn, void* ctx);
  void (*window_add_start_script)(lumivar_window* w, const char* script);
  void (*window_eval)(lumivar_window* w, const char* script);
  void (*window_set_min_size)(lumivar_window* w, int width, int height);
  /* 0 on success; otherwise *error is set. */
  int (*window_set_icon)(lumivar_window* w, const char* path, char** error);
  void (*window_move_to_active_monitor)(lumivar_window* w);
  void (*window_set_navigation_handler)(lumivar_window* w, lumivar_navigation_fn fn, void* ctx);
  void (*window_navigate)(lumivar_window* w, const char* url);
  void (*window_set_html)(lumivar_window* w, const char* html);
  void (*window_show_maximized)(lumivar_window* w);
  /* Queues fn(ctx) on the window's thread; callable from any thread. When the window is gone by then,
     fn is skipped. free_ctx (may be NULL) releases ctx either way. */
  void (*window_dispatch)(lumivar_window* w, lumivar_task_fn fn, void* ctx, lumivar_free_fn free_ctx);
  /* Runs the window's event loop; returns when the window has been destroyed. */
  void (*window_run)(lumivar_window* w);
  /* Destroys the window; safe to call more than once. */
  void (*window_destroy)(lumivar_window* w);
  /* Releases what is left of the window after window_run returned. */
  void (*window_free)(lumivar_window* w);
  void (*free_string)(char* s);
  /* Sets the window icon by its name in the desktop's icon theme (an installed program's icon). 0 on
     success; otherwise, when the theme has no icon of that name, *error is set. */
  int (*window_set_icon_name)(lumivar_window* w, const char* name, char** error);
  /* fn(ctx) runs each time a top-level navigation has committed: the document's first bytes are in and
     the engine paints it as soon as it can. */
  void (*window_set_commit_handler)(lumivar_window* w, lumivar_task_fn fn, void* ctx);
};

/* The one symbol the plug-in exports. */
const struct lumivar_gui_api* lumivar_gui_get_api(void);

#ifdef __cplusplus
}
#endif

#endif
