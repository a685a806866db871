/*
 * Opens message dialogs and file choosers over a real GTK window, inspects their widgets, and
 * answers them with gtk_dialog_response in place of a user's click. A message dialog calls back
 * during that call, so its answer is checked at once. A file chooser may call back later, so its
 * tests run the main loop until a local variable is filled. The chooser's visible dialog is
 * searched for among the toplevel windows, because show_file_chooser returns a
 * GtkFileChooserNative, which is not a widget.
 */
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "desktop_fixture.h"
#include "shell/desktop/dialogs/file_chooser.h"
#include "shell/desktop/dialogs/message_dialog.h"
#include "support/temp_dir.h"

namespace vantrel::shell::desktop {
namespace {

namespace fs = std::filesystem;

class DialogTest : public test::DesktopTest {
protected:
    void SetUp() override {
        window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_widget_show_all(window_);
    }
    void TearDown() override {
        // GTK itself holds the first reference to a toplevel window, so the window is destroyed
        // here and not unreferenced.
        gtk_widget_destroy(window_);
    }

    // The open dialog of a given type, found among the toplevel windows.
    static GtkWidget* open_dialog_of(GType type) {
        // The list is the caller's to free, but its windows are borrowed, so the widget returned
        // carries no reference and is valid only while its dialog lives.
        GList* toplevels = gtk_window_list_toplevels();
        GtkWidget* found = nullptr;
        for (GList* l = toplevels; l != nullptr; l = l->next)
            if (G_TYPE_CHECK_INSTANCE_TYPE(l->data, type) && gtk_widget_get_visible(GTK_WIDGET(l->data)))
                found = GTK_WIDGET(l->data);
        g_list_free(toplevels);
        return found;
    }

    GtkWidget* window_ = nullptr;
    vantrel::testing::TempDir root_{"vantrel-dialogs"};
};

TEST_F(DialogTest, AlertAndConfirmAreModalAndAnswerByTheirButton) {
    struct Case {
        MessageKind kind;
        int response;
        bool has_cancel;
        bool expected;
    };
    // Closing the window arrives as GTK_RESPONSE_DELETE_EVENT and counts as not accepted, even for
    // an alert, whose only expected button is OK.
    const Case cases[] = {
        {MessageKind::alert, GTK_RESPONSE_OK, false, true},
        {MessageKind::alert, GTK_RESPONSE_DELETE_EVENT, false, false},
        {MessageKind::confirm, GTK_RESPONSE_OK, true, true},
        {MessageKind::confirm, GTK_RESPONSE_CANCEL, true, false},
        {MessageKind::confirm, GTK_RESPONSE_DELETE_EVENT, true, false},
    };
    for (const auto& c : cases) {
        // The optional keeps "not answered yet" apart from "answered false", and the counter would
        // show a second call.
        std::optional<bool> answer;
        int calls = 0;
        // A page's text is plain text: no format directives, no markup.
        const MessageDialogRequest request{c.kind, "localhost says", "50% <b>done</b> %s"};
        // The callback refers to variables of this loop pass, so the dialog has to be answered
        // before the pass ends.
        GtkWidget* dialog = show_message_dialog(GTK_WINDOW(window_), request, [&](bool accepted) {
            answer = accepted;
            ++calls;
        });
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(dialog)));
        EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)), GTK_WINDOW(window_));
        EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "localhost says");
        gchar* text = nullptr;
        // Starts as TRUE so that a property that was never read cannot pass for plain text.
        gboolean markup = TRUE;
        g_object_get(dialog, "text", &text, "use-markup", &markup, nullptr);
        EXPECT_STREQ(text, "50% <b>done</b> %s");
        EXPECT_FALSE(markup);
        g_free(text);
        EXPECT_NE(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK), nullptr);
        // The lookup gives null when no button has that response, so this checks both that a
        // confirm has Cancel and that an alert lacks it.
        EXPECT_EQ(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL) != nullptr, c.has_cancel);
        EXPECT_FALSE(answer.has_value()) << "answered before anyone chose";

        gtk_dialog_response(GTK_DIALOG(dialog), c.response);
        EXPECT_EQ(answer, std::optional<bool>(c.expected)) << c.response;
        EXPECT_EQ(calls, 1);
        // `dialog` must not be used from here on, since answering has destroyed it.
        EXPECT_EQ(open_dialog_of(GTK_TYPE_MESSAGE_DIALOG), nullptr) << "the dialog is gone once answered";
    }
}

TEST_F(DialogTest, SaveStartsAtTheDefaultPathWithTheFiltersAndAnswersWithThePath) {
    fs::create_directory(root_ / "docs");
    // The first filter mixes a bare extension with a glob. Both forms have to work: "md" accepts
    // a.md and "*.txt" accepts a.txt, while a.png is refused.
    const FileChooserRequest request{FileChooserMode::save_file,
                                     "Save report",
                                     {{"Reports", {"md", "*.txt"}}, {"Everything", {"*"}}},
                                     root_ / "docs",
                                     "report.md"};
    std::optional<std::vector<fs::path>> chosen;
    GtkFileChooserNative* native =
        show_file_chooser(GTK_WINDOW(window_), request, [&](std::vector<fs::path> paths) { chosen = std::move(paths); });
    ASSERT_NE(native, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
    EXPECT_EQ(gtk_file_chooser_get_action(chooser), GTK_FILE_CHOOSER_ACTION_SAVE);
    EXPECT_TRUE(gtk_file_chooser_get_do_overwrite_confirmation(chooser));
    gchar* name = gtk_file_chooser_get_current_name(chooser);
    EXPECT_STREQ(name, "report.md");
    g_free(name);

    GSList* filters = gtk_file_chooser_list_filters(chooser);
    ASSERT_EQ(g_slist_length(filters), 2u);
    GtkFileFilter* reports = GTK_FILE_FILTER(filters->data);
    EXPECT_STREQ(gtk_file_filter_get_name(reports), "Reports");
    // Frees only the list. The filters still belong to the chooser, so `reports` stays usable in
    // the lambda below.
    g_slist_free(filters);
    auto matches = [&](const char* file) {
        GtkFileFilterInfo info{};
        // `contains` tells GTK which fields of the info are filled in; here the display name is
        // the only one.
        info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
        info.display_name = file;
        return gtk_file_filter_filter(reports, &info) != FALSE;
    };
    EXPECT_TRUE(matches("a.md"));
    EXPECT_TRUE(matches("a.txt"));
    EXPECT_FALSE(matches("a.png"));

    // Answer through the dialog that stands in for a portal on this desktop.
    GtkWidget* dialog = nullptr;
    // The condition also stores the dialog it finds, so `dialog` is set once the wait succeeds.
    ASSERT_TRUE(run_until([&] { return (dialog = open_dialog_of(GTK_TYPE_FILE_CHOOSER_DIALOG)) != nullptr; }));
    // The dialog takes its folder once that has been read.
    ASSERT_TRUE(run_until([&] {
        gchar* folder = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(dialog));
        const bool ready = folder != nullptr;
        g_free(folder);
        return ready;
    }));
    // No report.md exists in the new folder, so the overwrite confirmation has nothing to ask and
    // the answer is the start folder joined with the suggested name.
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    ASSERT_TRUE(run_until([&] { return chosen.has_value(); }));
    EXPECT_EQ(*chosen, std::vector<fs::path>{root_ / "docs" / "report.md"});
}

TEST_F(DialogTest, ACancelledOpenAnswersWithNoPaths) {
    const FileChooserRequest request{FileChooserMode::open_files, "Open", {}, root_.path(), ""};
    std::optional<std::vector<fs::path>> chosen;
    GtkFileChooserNative* native =
        show_file_chooser(GTK_WINDOW(window_), request, [&](std::vector<fs::path> paths) { chosen = std::move(paths); });
    EXPECT_TRUE(gtk_file_chooser_get_select_multiple(GTK_FILE_CHOOSER(native)));
    GtkWidget* dialog = nullptr;
    ASSERT_TRUE(run_until([&] { return (dialog = open_dialog_of(GTK_TYPE_FILE_CHOOSER_DIALOG)) != nullptr; }));
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    // A cancel is still an answer: the callback runs with an empty list, and waiting for
    // has_value() tells that from no call at all.
    ASSERT_TRUE(run_until([&] { return chosen.has_value(); }));
    EXPECT_TRUE(chosen->empty());
}

TEST_F(DialogTest, EachModeIsItsPanelOverItsParent) {
    struct Case {
        FileChooserMode mode;
        GtkFileChooserAction action;
        bool several;
    };
    // The file and folder modes differ in the GTK action, and the plural ones only add multiple
    // selection: open_folders is SELECT_FOLDER with several allowed.
    const Case cases[] = {
        {FileChooserMode::open_file, GTK_FILE_CHOOSER_ACTION_OPEN, false},
        {FileChooserMode::open_files, GTK_FILE_CHOOSER_ACTION_OPEN, true},
        {FileChooserMode::open_folder, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, false},
        {FileChooserMode::open_folders, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, true},
        {FileChooserMode::save_file, GTK_FILE_CHOOSER_ACTION_SAVE, false},
    };
    for (const auto& c : cases) {
        bool answered = false;
        GtkFileChooserNative* native = show_file_chooser(GTK_WINDOW(window_), {c.mode, "", {}, root_.path(), ""},
                                                         [&](std::vector<fs::path>) { answered = true; });
        EXPECT_EQ(gtk_file_chooser_get_action(GTK_FILE_CHOOSER(native)), c.action);
        EXPECT_EQ(gtk_file_chooser_get_select_multiple(GTK_FILE_CHOOSER(native)) != FALSE, c.several);
        GtkWidget* dialog = nullptr;
        ASSERT_TRUE(run_until([&] { return (dialog = open_dialog_of(GTK_TYPE_FILE_CHOOSER_DIALOG)) != nullptr; }));
        EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)), GTK_WINDOW(window_));
        EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(dialog)));
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
        // Waits for the callback, which refers to this pass's `answered`, and for the dialog to
        // go, since otherwise the next pass could find the old dialog and answer that one.
        ASSERT_TRUE(run_until([&] { return answered && open_dialog_of(GTK_TYPE_FILE_CHOOSER_DIALOG) == nullptr; }));
    }
}

}  // namespace
}  // namespace vantrel::shell::desktop
