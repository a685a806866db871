/*
 * Shows an alert or a confirm as a GTK dialog and returns at once; the answer comes later through
 * the "response" signal. The callback waits in a heap slot owned by the signal connection.
 */
#include "shell/desktop/dialogs/message_dialog.h"

namespace vantrel::shell::desktop {

namespace {

void delete_answer(gpointer data, GClosure*) { delete static_cast<OnMessageAnswer*>(data); }

void on_response(GtkDialog* dialog, gint response, gpointer data) {
    auto* answer = static_cast<OnMessageAnswer*>(data);
    // Destroying the dialog drops the connection and with it the slot, so the callback must be
    // taken out first. It then runs with the dialog already gone.
    auto callback = std::move(*answer);
    *answer = nullptr;
    gtk_widget_destroy(GTK_WIDGET(dialog));
    if (callback) callback(response == GTK_RESPONSE_OK);
}

}  // namespace

GtkWidget* show_message_dialog(GtkWindow* parent, const MessageDialogRequest& request, OnMessageAnswer on_answer) {
    const bool confirm = request.kind == MessageKind::confirm;
    // The text goes in as a "%s" argument, never as a format or as markup.
    GtkWidget* dialog = gtk_message_dialog_new(parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                               confirm ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO, GTK_BUTTONS_NONE,
                                               "%s", request.message.c_str());
    // The dialog is made with no buttons of its own, so they are added here, Cancel before OK.
    if (confirm) gtk_dialog_add_button(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL);
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_OK", GTK_RESPONSE_OK);
    // Pressing Enter answers OK by default.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    if (!request.title.empty()) gtk_window_set_title(GTK_WINDOW(dialog), request.title.c_str());
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    g_signal_connect_data(dialog, "response", G_CALLBACK(on_response), new OnMessageAnswer(std::move(on_answer)),
                          delete_answer, GConnectFlags{});
    gtk_widget_show(dialog);
    return dialog;
}

}  // namespace vantrel::shell::desktop
