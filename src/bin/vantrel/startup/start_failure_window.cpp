/*
 * Reports a fatal start error on standard error first, then in a blocking GTK dialog if a display
 * can be opened.
 */
#include "bin/vantrel/startup/start_failure_window.h"

#include <cstdio>

#include <gtk/gtk.h>

namespace vantrel::startup {

int show_start_failure(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    // gtk_init_check reports a missing display by returning false, where gtk_init would end the
    // program.
    if (!gtk_init_check(nullptr, nullptr)) return 1;
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE,
                                               "Vantrel could not start");
    // The line goes through "%s" so that a percent sign in it is not read as a format.
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", line.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), "Starting Vantrel");
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    return 1;
}

}  // namespace vantrel::startup
