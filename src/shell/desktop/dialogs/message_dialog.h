// The pages' alert and confirm as native message dialogs, modal to the page's window and answered
// asynchronously. Main loop only.
#pragma once

#include <functional>
#include <string>

#include <gtk/gtk.h>

namespace vantrel::shell::desktop {

enum class MessageKind {
    alert,    // one "OK" button; the answer is always true
    confirm,  // "Cancel" and "OK"; true only for "OK"
};

struct MessageDialogRequest {
    MessageKind kind = MessageKind::alert;
    std::string title;    // the window title; empty: none
    std::string message;  // shown as plain text
};

// Called once on the main loop when the dialog closes (closing the window counts as Cancel).
using OnMessageAnswer = std::function<void(bool accepted)>;

// `parent` may be null (the dialog is then not modal to anything). Returns the dialog, which
// destroys itself once answered; the caller does not own it.
GtkWidget* show_message_dialog(GtkWindow* parent, const MessageDialogRequest& request, OnMessageAnswer on_answer);

}  // namespace vantrel::shell::desktop
