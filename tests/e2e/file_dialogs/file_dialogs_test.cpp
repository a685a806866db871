// The SDK's file dialogs over real windows: a shell application on a private desktop whose page
// calls the dialog command; the test answers each panel from the main loop as the user would,
// and looks at which window it was shown over.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/dispatch/command_table.h"
#include "shell/dispatch/permission_check.h"
#include "sdk/dialog/commands.h"
#include "sdk/dialog/shell_file_dialogs.h"
#include "shell/schemes/app_scheme.h"
#include "shell/bridge/commands.h"
#include "shell/builder.h"
#include "shell/e2e/test_assets.h"
#include "support/event_wait.h"
#include "support/temp_dir.h"
#include "support/test_commands.h"

namespace vantrel {
namespace {

namespace stdfs = std::filesystem;
using nlohmann::json;

// The page asks for three panels in turn, each told apart by its title, and reports each answer.
std::string dialogs_page(const stdfs::path& folder) {
    // Builds the page around the folder. Dumping the path as JSON gives a quoted and escaped
    // JavaScript string, so a quote or backslash in the path cannot end the literal early. The
    // calls are awaited one after another, so at most one panel is requested at a time. `answer`
    // turns a rejected call into an `error` value, so one failing panel still lets the others run
    // and `done` be reported.
    return R"(<!doctype html><html><head><meta charset="utf-8"></head><body><script>
const api = window.__VANTREL__;
const folder = )" + json(folder.string()).dump() + R"(;
const answer = async (request) => {
  try { return { value: await api.core.invoke('application_dialog_open', { applicationId: 'app.dialogs', request }) }; }
  catch (e) { return { error: String(e) }; }
};
const report = (name, value) => api.core.invoke('report', { name, value });
(async () => {
  await report('cancelled', await answer({ mode: 'openFiles', title: ' Cancel me ', directory: folder, filters: [] }));
  await report('opened', await answer({ mode: 'openFile', title: 'Pick one', directory: folder,
                                        filters: [{ name: 'Text', extensions: ['txt'] }] }));
  await report('saved', await answer({ mode: 'saveFile', title: 'Save as', directory: ' ' + folder + ' ',
                                       fileName: ' new.md ' }));
  await report('done', null);
})();
</script></body></html>)";
}

// Allows exactly one pair of application and permission. The id has to match the `applicationId`
// the page sends; any other pair is refused.
class GrantsDialogs final : public packages::PermissionCheck {
public:
    ErrorOr<bool> grants(std::string_view application_id, std::string_view permission) const override {
        return application_id == "app.dialogs" && permission == "dialog:open";
    }
};

// The label becomes part of the window title ("main" gives "Dialogs main"), and the test later
// recognizes the parent of a panel by that title.
shell::WindowConfig window_config(std::string label, std::string page) {
    shell::WindowConfig window;
    window.label = std::move(label);
    window.page = std::move(page);
    // Reads `window.label`, because the parameter `label` has already been moved from.
    window.title = "Dialogs " + window.label;
    window.inner_size = {640, 400};
    window.visible = true;
    return window;
}

// What the test saw of one panel.
struct SeenPanel {
    std::string title;
    std::string over;  // the title of the window it is transient for; empty: none
    bool modal = false;
};

// Answers the panels on the main loop: it looks at the open windows every few milliseconds,
// and acts on a panel once the panel is ready for it.
class PanelAnswerer {
public:
    // The timer keeps a raw pointer to this object, so the source must not outlive it; the
    // destructor takes care of that.
    explicit PanelAnswerer(stdfs::path chosen) : chosen_(std::move(chosen)) {
        source_ = g_timeout_add(20, &PanelAnswerer::tick, this);
    }
    // Not copyable: the timer points at one object, and a copy would hold the same source id and
    // end the timer of the original.
    PanelAnswerer(const PanelAnswerer&) = delete;
    PanelAnswerer& operator=(const PanelAnswerer&) = delete;
    // Looks the source up first, because destroying by an id that no longer exists makes GLib log
    // a critical message.
    ~PanelAnswerer() {
        if (GSource* source = g_main_context_find_source_by_id(nullptr, source_)) g_source_destroy(source);
    }

    // One entry for each panel, in the order they appeared; read by the test after the main loop
    // has ended.
    std::vector<SeenPanel> seen;

private:
    static gboolean tick(gpointer data) {
        static_cast<PanelAnswerer*>(data)->look();
        return G_SOURCE_CONTINUE;
    }

    // Returns the visible file chooser among the toplevel windows, or null between panels. With
    // several open, the last in the list wins.
    static GtkWidget* open_panel() {
        GList* toplevels = gtk_window_list_toplevels();
        GtkWidget* found = nullptr;
        for (GList* l = toplevels; l != nullptr; l = l->next)
            if (GTK_IS_FILE_CHOOSER_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data)))
                found = GTK_WIDGET(l->data);
        // Frees the list only; the windows in it still belong to GTK.
        g_list_free(toplevels);
        return found;
    }

    void look() {
        GtkWidget* panel = open_panel();
        if (panel == nullptr) return;
        GtkWindow* window = GTK_WINDOW(panel);
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(panel);
        // An untitled window gives null, which must not reach the std::string constructor.
        const std::string title = gtk_window_get_title(window) ? gtk_window_get_title(window) : "";
        // The same panel is met on many ticks, so it is recorded only when the title differs from
        // the last one. Two panels in a row with the same title would count as one, which is why
        // the page names each differently.
        if (seen.empty() || seen.back().title != title) {
            GtkWindow* parent = gtk_window_get_transient_for(window);
            const char* over = parent ? gtk_window_get_title(parent) : nullptr;
            seen.push_back({title, over ? over : "", gtk_window_get_modal(window) != FALSE});
        }
        // A panel takes its folder once it has read it.
        gchar* folder = gtk_file_chooser_get_current_folder(chooser);
        const bool ready = folder != nullptr;
        g_free(folder);
        if (!ready) return;
        // Choosing a file takes at least two ticks: one asks for the selection and returns, and a
        // later one accepts once the chooser reports that file as selected. Accepting right after
        // selecting could answer before the selection has taken effect.
        if (title == "Pick one") {
            gchar* selected = gtk_file_chooser_get_filename(chooser);
            const bool chosen = selected != nullptr && chosen_ == selected;
            g_free(selected);
            if (!chosen) {
                gtk_file_chooser_select_filename(chooser, chosen_.c_str());
                return;
            }
            gtk_dialog_response(GTK_DIALOG(panel), GTK_RESPONSE_ACCEPT);
        } else if (title == "Save as") {
            // Accepts the proposed name untouched, so the reported path shows what the command
            // made of the page's folder and file name.
            gtk_dialog_response(GTK_DIALOG(panel), GTK_RESPONSE_ACCEPT);
        } else {
            // "Cancel me" ends here, and so does a panel with an unexpected title, which therefore
            // cannot block the main loop.
            gtk_dialog_response(GTK_DIALOG(panel), GTK_RESPONSE_CANCEL);
        }
    }

    // Compared as text with the chooser's absolute file name, so it has to be absolute with
    // symbolic links resolved.
    stdfs::path chosen_;
    guint source_ = 0;
};

TEST(FileDialogs, PanelsShowOverTheCallingWindowAndAnswerNullOrTheChosenPaths) {
    const vantrel::testing::TempDir temp("file-dialogs");
    // Resolves symbolic links in the temporary path, so the expected paths match the chooser's
    // answers as text.
    const stdfs::path folder = stdfs::canonical(temp.path());
    std::ofstream(folder / "a.txt") << "text\n";
    std::ofstream(folder / "b.txt") << "text\n";
    shell::testing_support::TestAssets assets(
        {{"/index.html", dialogs_page(folder)}, {"/other.html", "<!doctype html><title>other</title>"}});

    auto builder = shell::Builder::create();
    ASSERT_TRUE(builder);
    static constexpr dispatch::CommandRow report_rows[] = {test_support::test_command("report")};
    auto table = dispatch::CommandTable::create({sdk::dialog::commands(), report_rows}, {});
    ASSERT_TRUE(table);
    builder->commands(std::move(*table));
    std::map<std::string, json> reports;
    builder->manage<packages::PermissionCheck>(std::make_shared<GrantsDialogs>());
    // The dialogs service needs an application handle, so it is made in the setup callback, which
    // receives one.
    builder->setup([](shell::AppHandle app) -> ErrorOr<void> {
        app.manage<sdk::dialog::FileDialogs>(std::make_shared<sdk::dialog::ShellFileDialogs>(app));
        return {};
    });
    // Runs for each `report` call of the page and stores the value under its name. It captures
    // `reports` by reference, so the map is declared before the application and outlives it. The
    // call is resolved before "done" ends the main loop.
    auto report = [&](const dispatch::CommandCall& call, json args) {
        reports[args.value("name", "")] = args.value("value", json());
        call.responder()->resolve(nullptr);
        if (args.value("name", "") == "done") call.find_service<shell::detail::ShellCommandServices>()->app().exit(0);
    };
    builder->manage(std::make_shared<test_support::TestCommands>(test_support::TestCommands{report}));
    shell::AppConfig config;
    config.product_name = "Dialogs";
    config.identifier = "dev.vantrel.Dialogs";
    config.version = "1.0.0";
    // The other window opens last, so it is not the calling window by being the newest.
    config.windows = {window_config("main", "index.html"), window_config("other", "other.html")};
    config.assets = shell::asset_table_lookup(assets.table());
    auto app = std::move(*builder).build(std::move(config));
    ASSERT_TRUE(app) << app.error().chain();

    // Created before the loop runs, so its timer is in place when the first panel opens.
    PanelAnswerer answerer(folder / "a.txt");
    // Keeps a stuck page from blocking the test for good. The source owns the heap-allocated
    // handle: the last callback deletes it whenever the source goes away, whether the timer fired
    // or was destroyed early.
    const guint deadline = g_timeout_add_seconds_full(
        G_PRIORITY_DEFAULT, static_cast<guint>(test_support::kEventLimit.count()),
        [](gpointer data) -> gboolean {
            ADD_FAILURE() << "the page did not finish in time";
            static_cast<shell::AppHandle*>(data)->restart();
            return G_SOURCE_REMOVE;
        },
        new shell::AppHandle(app->handle()), [](gpointer data) { delete static_cast<shell::AppHandle*>(data); });
    auto code = app->run([](const shell::AppHandle&, shell::RunEvent&) {});
    // If the deadline has fired, its source removed itself and the lookup finds nothing.
    if (GSource* source = g_main_context_find_source_by_id(nullptr, deadline)) g_source_destroy(source);
    ASSERT_TRUE(code) << code.error().chain();
    EXPECT_EQ(*code, 0);

    // A cancelled panel answers null, not an empty list, even in the mode that picks several
    // files.
    EXPECT_EQ(reports["cancelled"], json::parse(R"({"value":null})"));
    // The inner braces make a JSON array of one, so even the single-file mode is expected to
    // answer with a list of paths.
    EXPECT_EQ(reports["opened"], (json{{"value", {(folder / "a.txt").string()}}}));
    // The page sent the folder and " new.md " with spaces around them; the expected path has
    // neither.
    EXPECT_EQ(reports["saved"], (json{{"value", {(folder / "new.md").string()}}}));
    // Must stop the test on failure, because the loop below indexes three entries.
    ASSERT_EQ(answerer.seen.size(), 3u);
    // The first title was sent as " Cancel me ", so it is shown trimmed.
    const char* titles[] = {"Cancel me", "Pick one", "Save as"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(answerer.seen[i].title, titles[i]);
        EXPECT_EQ(answerer.seen[i].over, "Dialogs main") << titles[i];
        EXPECT_TRUE(answerer.seen[i].modal) << titles[i];
    }
}

}  // namespace
}  // namespace vantrel
