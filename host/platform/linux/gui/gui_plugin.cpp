// The desktop plug-in: GTK dialogs (and the native window) behind the plain C table of gui_abi.h.
#include <gtk/gtk.h>

#include "gui_abi.h"

namespace {

int showError(const char* caption, const char* text) {
  if (!gtk_init_check(nullptr, nullptr)) return 1;
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", text);
  gtk_window_set_title(GTK_WINDOW(dialog), caption);
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  while (gtk_events_pending()) gtk_main_iteration();
  return 0;
}

const lumivar_gui_api kApi{LUMIVAR_GUI_ABI_VERSION, showError};

}  // namespace

extern "C" __attribute__((visibility("default"))) const lumivar_gui_api* lumivar_gui_get_api(void) { return &kApi; }
