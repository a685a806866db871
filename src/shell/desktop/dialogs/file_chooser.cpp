/*
 * Shows a native file panel set up from a request and passes the chosen items to a callback. The
 * callback moves into a heap slot that travels as the signal's user data: the response handler
 * takes it out and calls it, and the closure's notifier deletes the slot. A cancelled panel takes
 * the same path with an empty list.
 */
#include "shell/desktop/dialogs/file_chooser.h"

namespace vantrel::shell::desktop {

namespace {

// Called by GLib when the signal connection goes away, so the slot is freed whether or not a
// response came.
void delete_callback(gpointer data, GClosure*) { delete static_cast<OnFilesChosen*>(data); }

// The caller owns both the returned list and a reference on each file; they are released once the
// paths have been copied out.
std::vector<std::filesystem::path> chosen_paths(GtkFileChooser* chooser) {
    GSList* files = gtk_file_chooser_get_files(chooser);
    auto out = chosen_items(files);
    g_slist_free_full(files, g_object_unref);
    return out;
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    auto* callback_slot = static_cast<OnFilesChosen*>(data);
    std::vector<std::filesystem::path> chosen;
    if (response == GTK_RESPONSE_ACCEPT) chosen = chosen_paths(GTK_FILE_CHOOSER(dialog));
    // The slot is deleted with the signal connection, which ends with the dialog. Moving the
    // callback to a local first lets it run after the dialog's reference is dropped.
    auto callback = std::move(*callback_slot);
    *callback_slot = nullptr;
    // The reference taken when the chooser was shown.
    g_object_unref(dialog);
    if (callback) callback(std::move(chosen));
}

// One folder and several folders share an action; the difference is made by the select-multiple
// property, set from selects_several.
GtkFileChooserAction action_of(FileChooserMode mode) {
    switch (mode) {
        case FileChooserMode::open_folder:
        case FileChooserMode::open_folders: return GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
        case FileChooserMode::save_file: return GTK_FILE_CHOOSER_ACTION_SAVE;
        default: return GTK_FILE_CHOOSER_ACTION_OPEN;
    }
}

bool selects_several(FileChooserMode mode) {
    return mode == FileChooserMode::open_files || mode == FileChooserMode::open_folders;
}

}  // namespace

std::vector<std::filesystem::path> chosen_items(GSList* files) {
    std::vector<std::filesystem::path> out;
    for (GSList* l = files; l != nullptr; l = l->next) {
        GFile* file = G_FILE(l->data);
        gchar* path = g_file_get_path(file);
        // An item without a local path (a remote location the desktop has not mounted as one)
        // is its URL's text instead.
        gchar* text = path != nullptr ? path : g_file_get_uri(file);
        if (text != nullptr) out.emplace_back(text);
        // Both calls above return newly allocated text, so one g_free serves either, and it
        // accepts null.
        g_free(text);
    }
    return out;
}

GtkFileChooserNative* show_file_chooser(GtkWindow* parent, const FileChooserRequest& request,
                                        OnFilesChosen on_chosen) {
    const bool save = request.mode == FileChooserMode::save_file;
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(request.title.empty() ? nullptr : request.title.c_str(),
                                                               parent, action_of(request.mode), nullptr, nullptr);
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_select_multiple(chooser, selects_several(request.mode));
    if (save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), parent != nullptr);
    for (const auto& filter : request.filters) {
        GtkFileFilter* gtk_filter = gtk_file_filter_new();
        gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
        for (const auto& pattern : filter.patterns) {
            // A pattern without "*", "?" or "[" is taken as an extension: "png" becomes "*.png",
            // while "*.jpg" passes unchanged.
            const bool bare_extension = pattern.find_first_of("*?[") == std::string::npos;
            const std::string glob = bare_extension ? "*." + pattern : pattern;
            gtk_file_filter_add_pattern(gtk_filter, glob.c_str());
        }
        gtk_file_chooser_add_filter(chooser, gtk_filter);  // takes the floating reference
    }
    std::error_code ec;
    // The error_code overload reports failure without throwing, so a folder that is missing or
    // cannot be examined simply leaves the panel's own choice.
    if (!request.folder.empty() && std::filesystem::is_directory(request.folder, ec))
        gtk_file_chooser_set_current_folder(chooser, request.folder.c_str());
    if (save && !request.file_name.empty()) gtk_file_chooser_set_current_name(chooser, request.file_name.c_str());
    g_signal_connect_data(dialog, "response", G_CALLBACK(on_response), new OnFilesChosen(std::move(on_chosen)),
                          delete_callback, GConnectFlags{});
    // gtk_file_chooser_native_new returns the only reference: it is dropped once answered.
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
    return dialog;
}

}  // namespace vantrel::shell::desktop
