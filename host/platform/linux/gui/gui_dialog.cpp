#include <gtk/gtk.h>

#include <cstdlib>

#include "gui_parts.hpp"

namespace lumivar_gui {

bool initDisplay() {
  // The window's class and application id come from the program name; "lumivar" ties them to
  // lumivar.desktop, so docks and task bars show the entry's name and icon for the window.
  if (!g_get_prgname()) g_set_prgname("lumivar");
  return gtk_init_check(nullptr, nullptr);
}

int showError(const char* caption, const char* text) {
  if (!initDisplay()) return 1;
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", text);
  gtk_window_set_title(GTK_WINDOW(dialog), caption);
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  while (gtk_events_pending()) gtk_main_iteration();
  return 0;
}

void freeString(char* s) { std::free(s); }

}  // namespace lumivar_gui
