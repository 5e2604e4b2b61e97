/* The boundary between the host and its desktop plug-in (lumivar-gui.so). The plug-in holds everything
   that needs GTK, so the host itself starts without loading the desktop libraries and loads them only
   when it has a window or a dialog to show. Plain C so that both sides agree on the layout. */
#ifndef LUMIVAR_GUI_ABI_H
#define LUMIVAR_GUI_ABI_H

#ifdef __cplusplus
extern "C" {
#endif

#define LUMIVAR_GUI_ABI_VERSION 1

/* Shows a modal error box and returns when the operator has closed it. 0 on success. */
typedef int (*lumivar_gui_show_error_fn)(const char* caption, const char* text);

struct lumivar_gui_api {
  int abi_version;
  lumivar_gui_show_error_fn show_error;
};

/* The one symbol the plug-in exports. */
const struct lumivar_gui_api* lumivar_gui_get_api(void);

#ifdef __cplusplus
}
#endif

#endif
