// The window commands through the command table, against a shell of the test's own: the order
// of their checks, what a window is made with, who may act on it, and the event of its end.
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "packages/application/local_asset_scope.h"
#include "sdk/command_caller.h"
#include "sdk/window/application_window_service.h"
#include "sdk/window/commands.h"
#include "sdk/window/entry_url.h"
#include "sdk/window/window_shell.h"
#include "support/temp_dir.h"

namespace vantrel::sdk::window {
namespace {

using test::Json;
using test::Reply;
namespace stdfs = std::filesystem;

// Records what it is asked; a close ends the window at once and reports its destruction, as
// the real shell does on its main thread.
class RecordingShell final : public WindowShell {
public:
    // What the service handed over for one window. Tests read the plan to see what was asked for
    // and call the callbacks to play the part of the real window.
    struct Made {
        WindowPlan plan;
        WindowCallbacks callbacks;
        bool shown = false;
    };

    ErrorOr<void> create(const WindowPlan& plan, WindowCallbacks callbacks) override {
        std::lock_guard lock(mutex);
        // A failure set by a test returns before the window is stored, so a failed create leaves
        // no window behind.
        if (create_failure) return make_error(*create_failure);
        windows[plan.id] = Made{plan, std::move(callbacks)};
        return {};
    }
    ErrorOr<void> show(std::string_view id) override {
        std::lock_guard lock(mutex);
        if (show_failure) return make_error(*show_failure);
        // `at` throws for an unknown id, so showing a window that was not created fails the test
        // loudly.
        windows.at(std::string(id)).shown = true;
        return {};
    }
    bool has_window(std::string_view id) const override {
        std::lock_guard lock(mutex);
        return windows.contains(std::string(id));
    }
    ErrorOr<void> close(std::string_view id) override {
        std::lock_guard lock(mutex);
        // Recorded before the lookup, so the list holds each close that was asked for, even of a
        // window that is gone.
        closes.emplace_back(id);
        // Taking the node out first means that the window no longer exists when its callback runs,
        // while the node keeps the callback itself alive during the call.
        auto gone = windows.extract(std::string(id));
        if (!gone.empty() && gone.mapped().callbacks.destroyed) gone.mapped().callbacks.destroyed();
        return {};
    }
    ErrorOr<void> focus(std::string_view id) override {
        std::lock_guard lock(mutex);
        focuses.emplace_back(id);
        return {};
    }
    bool has_webview(std::string_view label) const override {
        std::lock_guard lock(mutex);
        for (const auto& [id, made] : windows) {
            // A framed window has two webviews, one for the frame and one for the page, labelled
            // with a prefix before the id. A native window has one, labelled with the id itself.
            const bool framed = made.plan.frame == WindowFrame::vantrel;
            if (framed ? (label == "frame-" + id || label == "content-" + id) : label == id) return true;
        }
        return false;
    }
    ErrorOr<void> evaluate_script(std::string_view webview_label, std::string script) override {
        std::lock_guard lock(mutex);
        scripts.emplace_back(webview_label, std::move(script));
        return {};
    }
    // The payload is an ordered value, so the order of its keys can be checked as well as its
    // content.
    void emit_to_main(std::string_view event, json::OrderedValue payload) override {
        std::lock_guard lock(mutex);
        events.emplace_back(event, json::Value(std::move(payload)));
    }

    // Recursive because `close` calls the destruction callback while holding the lock, and that
    // callback leads back into `emit_to_main` on the same thread. A plain mutex would deadlock
    // there.
    mutable std::recursive_mutex mutex;
    std::map<std::string, Made> windows;
    std::vector<std::string> closes, focuses;
    std::vector<std::pair<std::string, std::string>> scripts;
    std::vector<std::pair<std::string, json::Value>> events;
    // Empty means that the step succeeds; a text makes it fail with that message until the test
    // resets it.
    std::optional<std::string> create_failure, show_failure;
};

// Grants nothing. It keeps the folders in the order they were allowed, each with the application
// it was allowed to.
class RecordingScope final : public packages::LocalAssetScope {
public:
    ErrorOr<void> allow_directory(const stdfs::path& folder) override {
        // A marker in the application's place, so that a folder opened to all pages cannot pass
        // for one allowed to a single application.
        allowed.emplace_back(folder, "<every page>");
        return {};
    }
    ErrorOr<void> allow_application_directory(const stdfs::path& folder, std::string_view application) override {
        allowed.emplace_back(folder, application);
        return {};
    }
    std::vector<std::pair<stdfs::path, std::string>> allowed;
};

class WindowCommands : public ::testing::Test {
protected:
    WindowCommands() {
        package.write("index.html", "<p>app</p>");
        package.write("pages/a b.html", "<p>b</p>");
        outside.write("page.html", "<p>outside</p>");
        outside.write("folder/x.txt", "x");
        // The link lies in the package but its target lies outside, which separates checks on the
        // path as given from checks on the resolved one.
        stdfs::create_symlink(outside / "page.html", package / "linked.html");
        caller.manage(windows);
        // The type argument hands the object over as the interface, not as the recording class.
        // The same goes for the scope below.
        caller.manage<WindowShell>(shell);
        caller.manage<packages::LocalAssetScope>(scope);
    }

    Reply open(std::string_view application, const Json& request) {
        return caller.call("application_window_open", Json{{"applicationId", application}, {"request", request}}.dump());
    }
    // The id of a window that opened, or "" (with the failure reported).
    std::string opened(std::string_view application, const Json& request) {
        const Reply reply = open(application, request);
        // An expectation rather than an assertion, because gtest's fatal assertions can be used
        // just in functions that return void. Callers have to check for the empty id themselves.
        EXPECT_TRUE(reply.value) << reply.refusal.value_or("");
        return reply.value ? reply.value->at("windowId").get<std::string>() : std::string();
    }
    Reply on_window(std::string command, std::string_view application, std::string_view id) {
        return caller.call(std::move(command), Json{{"applicationId", application}, {"windowId", id}}.dump());
    }
    // Temporary folders can themselves be reached through links, so expected paths are resolved
    // before they are compared.
    std::string canonical(const stdfs::path& path) { return stdfs::canonical(path).string(); }

    // The folders come before the caller, whose table of applications reads `package.path()` when
    // it is built.
    const vantrel::testing::TempDir package{"sdk-window-package"};
    const vantrel::testing::TempDir outside{"sdk-window-outside"};
    std::shared_ptr<ApplicationWindowService> windows = std::make_shared<ApplicationWindowService>();
    std::shared_ptr<RecordingShell> shell = std::make_shared<RecordingShell>();
    std::shared_ptr<RecordingScope> scope = std::make_shared<RecordingScope>();
    // The three differ in permissions alone: app.one may open windows, app.two may also use files
    // outside its package, and app.none may use files but not open windows.
    test::CommandCaller caller{commands(), {
        {"app.one", packages::RegisteredApplication{"Notes One", package.path(), package.path(), {"window:create"}}},
        {"app.two", packages::RegisteredApplication{"Two", package.path(), package.path(), {"window:create", "fs:readWrite"}}},
        {"app.none", packages::RegisteredApplication{"None", package.path(), package.path(), {"fs:readWrite"}}},
    }};
};

TEST_F(WindowCommands, OpenChecksInOrderAndMakesNothingOnAFailure) {
    struct Case {
        const char* name;
        std::string_view application;
        Json request;
        std::string refusal;
    };
    // Most cases break two rules at once, or break a later one, to show which is named first:
    // decoding, permission, entry length, title, size, then the entry's form and file. "size
    // before entry" has a relative URL that would fail too, yet the lone width is reported. The
    // two cases with a folder and a missing file use app.two, so that their refusal cannot come
    // from the file permission. The link case shows that the target, not the link's own place,
    // decides whether a file belongs to the package.
    const std::vector<Case> cases = {
        {"missing entry", "app.one", Json{{"title", "x"}},
         "invalid args `request` for command `application_window_open`: missing field `entry` at line 1 column 50"},
        {"unknown frame", "app.one", Json{{"entry", "./index.html"}, {"frame", "plain"}},
         "invalid args `request` for command `application_window_open`: unknown variant `plain`, expected `vantrel` "
         "or `native` at line 1 column 76"},
        {"decoding before permission", "app.none", Json{{"entry", 5}},
         "invalid args `request` for command `application_window_open`: invalid type: integer `5`, expected a string "
         "at line 1 column 48"},
        {"permission", "app.none", Json{{"entry", "./index.html"}},
         "application app.none does not have permission window:create"},
        {"entry before title", "app.one", Json{{"entry", " "}, {"title", std::string(300, 't')}},
         "window entry must contain between 1 and 8192 bytes"},
        {"title before size", "app.one", Json{{"entry", "./index.html"}, {"title", std::string(257, 't')}, {"width", 1}},
         "window title cannot exceed 256 bytes"},
        {"size before entry", "app.one", Json{{"entry", "index.html"}, {"width", 300}},
         "window width and height must be provided together"},
        {"no package file", "app.one", Json{{"entry", "./missing.html"}}, ""},
        {"empty package path", "app.one", Json{{"entry", "./"}}, ""},
        {"relative", "app.one", Json{{"entry", "index.html"}}, "invalid window URL: relative URL without a base"},
        {"scheme", "app.one", Json{{"entry", "ftp://example.com/"}},
         "window entry must be an absolute file path or use ./, file://, http://, or https://"},
        {"folder", "app.two", Json{{"entry", outside / "folder"}}, "local window entry is not a file"},
        {"missing file", "app.two", Json{{"entry", outside / "none.html"}},
         "could not resolve local window entry: No such file or directory (os error 2)"},
        {"outside the package without fs", "app.one", Json{{"entry", outside / "page.html"}},
         "application app.one does not have permission fs:readWrite"},
        {"link out of the package without fs", "app.one", Json{{"entry", "file://" + (package / "linked.html").string()}},
         "application app.one does not have permission fs:readWrite"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Reply reply = open(c.application, c.request);
        ASSERT_TRUE(reply.refusal) << reply.value->dump();
        // An empty text in the table means that some refusal is required but its wording is left
        // open.
        if (!c.refusal.empty()) EXPECT_EQ(*reply.refusal, c.refusal);
    }
    // Checked once after all cases: no window in the shell, no folder allowed and no id left
    // registered.
    EXPECT_TRUE(shell->windows.empty());
    EXPECT_TRUE(scope->allowed.empty());
    EXPECT_TRUE(windows->all_window_ids().empty());
}

TEST_F(WindowCommands, OpenMakesTheWindowItWasAskedForAndShowsIt) {
    struct Case {
        const char* name;
        std::string_view application;
        Json request;
        std::string url;
        std::string title;
        WindowFrame frame;
    };
    // A blank title falls back to the application's registered name. For a web entry the host
    // comes back in lower case. The last URL is a prefix, since the rest depends on where the
    // temporary folder lies.
    const std::vector<Case> cases = {
        {"defaults", "app.one", Json{{"entry", "  ./index.html "}},
         "vantrel-ui://app.one/app%2Eone/index%2Ehtml", "Notes One", WindowFrame::vantrel},
        {"backslashes and a blank title", "app.one", Json{{"entry", ".\\pages\\a b.html"}, {"title", "  "}},
         "vantrel-ui://app.one/app%2Eone/pages/a%20b%2Ehtml", "Notes One", WindowFrame::vantrel},
        {"native with its title", "app.one",
         Json{{"entry", "https://Example.com/x"}, {"title", " Mine "}, {"frame", "native"}, {"width", 200.5},
              {"height", 120}, {"resizable", false}, {"maximized", true}},
         "https://example.com/x", "Mine", WindowFrame::native},
        {"a local file inside the package", "app.one", Json{{"entry", package / "index.html"}},
         "asset://app.one/" + std::string("%2F"), "Notes One", WindowFrame::vantrel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = opened(c.application, c.request);
        // "application-" has 12 characters and a UUID in text form 36, which makes 48.
        ASSERT_EQ(id.size(), 48u);
        EXPECT_TRUE(id.starts_with("application-"));
        ASSERT_TRUE(shell->windows.contains(id));
        const auto& made = shell->windows.at(id);
        EXPECT_TRUE(made.shown);
        EXPECT_TRUE(made.plan.entry_url.starts_with(c.url)) << made.plan.entry_url;
        EXPECT_EQ(made.plan.title, c.title);
        EXPECT_EQ(made.plan.frame, c.frame);
        // The service's own record has to name the owner as well, since the later ownership checks
        // rely on it.
        EXPECT_EQ(windows->window_owner(id), std::string(c.application));
    }
    // One case above asked for a native frame, so the search finds that window whatever its random
    // id.
    const auto native = std::ranges::find_if(
        shell->windows, [](const auto& window) { return window.second.plan.frame == WindowFrame::native; });
    ASSERT_NE(native, shell->windows.end());
    const WindowPlan& plan = native->second.plan;
    ASSERT_TRUE(plan.size);
    EXPECT_EQ(plan.size->width, 200.5);
    EXPECT_EQ(plan.size->height, 120);
    EXPECT_FALSE(plan.resizable);
    EXPECT_TRUE(plan.maximized);
}

TEST_F(WindowCommands, ALocalEntrysFolderIsAllowedToTheApplicationThatOpenedIt) {
    // app.one lacks the file permission, so this also shows that a file inside the package does
    // not need it.
    const std::string in_package = opened("app.one", Json{{"entry", package / "pages/a b.html"}});
    const std::string outside_with_fs = opened("app.two", Json{{"entry", "file://" + (outside / "page.html").string()}});
    const std::string linked = opened("app.two", Json{{"entry", package / "linked.html"}});
    ASSERT_FALSE(in_package.empty() || outside_with_fs.empty() || linked.empty());
    using Allowed = std::vector<std::pair<stdfs::path, std::string>>;
    // The folder of the link's target, not of the link.
    EXPECT_EQ(scope->allowed, (Allowed{{canonical(package / "pages"), "app.one"},
                                       {canonical(outside.path()), "app.two"},
                                       {canonical(outside.path()), "app.two"}}));
    // The page is loaded from the resolved path, the same one the allowed folder is taken from, so
    // the two cannot point to different places.
    EXPECT_EQ(shell->windows.at(outside_with_fs).plan.entry_url, local_entry_url("app.two", canonical(outside / "page.html")));
}

TEST_F(WindowCommands, OnlyTheOwnerActsOnItsWindow) {
    const std::string id = opened("app.one", Json{{"entry", "./index.html"}});
    ASSERT_FALSE(id.empty());
    // Well formed but not handed out by the service, so the refusal comes from the missing record
    // and not from the id's shape.
    const std::string never = "application-00000000-0000-4000-8000-000000000000";
    struct Case {
        const char* command;
        std::string_view application;
        std::string window;
        std::optional<Json> value;
        std::string refusal;
    };
    // Asking whether another application's window exists answers false and is no error, while
    // closing or focusing it is refused. An unknown id gets the same answers as a foreign one, so
    // an application cannot tell the two apart. The permission is checked before ownership, as
    // app.none shows.
    const std::vector<Case> cases = {
        {"application_window_exists", "app.one", id, Json(true), ""},
        {"application_window_exists", "app.two", id, Json(false), ""},
        {"application_window_exists", "app.one", never, Json(false), ""},
        {"application_window_exists", "app.none", id, std::nullopt,
         "application app.none does not have permission window:create"},
        {"application_window_close", "app.two", id, std::nullopt, "application does not own this window"},
        {"application_window_close", "app.one", never, std::nullopt, "application does not own this window"},
        {"application_window_focus", "app.two", id, std::nullopt, "application does not own this window"},
        {"application_window_focus", "app.none", id, std::nullopt,
         "application app.none does not have permission window:create"},
        {"application_window_focus", "app.one", id, Json(nullptr), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " by " + std::string(c.application));
        const Reply reply = on_window(c.command, c.application, c.window);
        EXPECT_EQ(reply.value, c.value);
        EXPECT_EQ(reply.refusal.value_or(""), c.refusal);
    }
    EXPECT_TRUE(shell->closes.empty());
    // One entry for six calls to close or focus in the table shows that the refused ones stopped
    // before the shell.
    EXPECT_EQ(shell->focuses, std::vector<std::string>{id});
    EXPECT_TRUE(shell->windows.contains(id));
}

TEST_F(WindowCommands, AClosedWindowIsAnnouncedOnceAndForgotten) {
    const std::string id = opened("app.one", Json{{"entry", "./index.html"}});
    ASSERT_FALSE(id.empty());
    // The recording shell reports the destruction during the close itself, so the event and the
    // removal from the record are already done when the reply arrives.
    const Reply closed = on_window("application_window_close", "app.one", id);
    EXPECT_EQ(closed.value, Json(nullptr)) << closed.refusal.value_or("");
    using Events = std::vector<std::pair<std::string, json::Value>>;
    EXPECT_EQ(shell->events, (Events{{"application://window-closed", {{"applicationId", "app.one"}, {"windowId", id}}}}));
    // Comparing the written text fixes the order of the keys too, with the application id first.
    EXPECT_EQ(json::write(shell->events.front().second), R"({"applicationId":"app.one","windowId":)" +
                                                             json::write(json::Value(id)) + "}");
    // The record went with the window, so a second close fails on ownership and does not reach the
    // question of whether the shell still has it.
    EXPECT_EQ(on_window("application_window_close", "app.one", id).refusal, "application does not own this window");
    EXPECT_EQ(on_window("application_window_exists", "app.one", id).value, Json(false));
    EXPECT_EQ(shell->events.size(), 1u);
}

TEST_F(WindowCommands, AWindowRegisteredButGoneFromTheShellIsNotAvailable) {
    const std::string id = opened("app.one", Json{{"entry", "./index.html"}});
    ASSERT_FALSE(id.empty());
    // Erasing it directly skips the destruction callback, so the service still lists the window.
    // Ownership therefore passes and the shell's answer decides, which gives a different refusal
    // from that for a foreign window.
    shell->windows.erase(id);  // gone without its destruction reaching the record yet
    for (const char* command : {"application_window_close", "application_window_focus"})
        EXPECT_EQ(on_window(command, "app.one", id).refusal, "application window is not available") << command;
    // Existence needs both the record and the shell's window, so a record alone answers false.
    EXPECT_EQ(on_window("application_window_exists", "app.one", id).value, Json(false));
}

TEST_F(WindowCommands, CloseAllClosesEveryWindowOfTheApplicationOnly) {
    // With no window open the call succeeds and does nothing.
    EXPECT_EQ(caller.call("application_window_close_all", R"({"applicationId":"app.one"})").value, Json(nullptr));
    std::vector<std::string> mine;
    for (int i = 0; i < 3; ++i) mine.push_back(opened("app.one", Json{{"entry", "./index.html"}}));
    const std::string other = opened("app.two", Json{{"entry", "./index.html"}});
    // Without the permission too: the main window calls it when a runtime ends.
    EXPECT_EQ(caller.call("application_window_close_all", R"({"applicationId":"app.one"})").value, Json(nullptr));
    std::vector<std::string> closed = shell->closes;
    // Both lists are sorted because the order in which the windows are closed is not part of what
    // is checked.
    std::ranges::sort(closed);
    std::ranges::sort(mine);
    EXPECT_EQ(closed, mine);
    EXPECT_EQ(shell->events.size(), 3u);
    EXPECT_TRUE(windows->application_window_ids("app.one")->empty());
    // The other application's window must stay registered; otherwise closing by owner would have
    // reached too far.
    EXPECT_EQ(windows->application_window_ids("app.two"), std::vector<std::string>{other});
    // app.none lacks the window permission and still gets success.
    EXPECT_EQ(caller.call("application_window_close_all", R"({"applicationId":"app.none"})").value, Json(nullptr));
}

TEST_F(WindowCommands, AWindowThatCannotBeMadeOrShownLeavesNothing) {
    shell->create_failure = "could not create application window: no display";
    EXPECT_EQ(open("app.one", Json{{"entry", "./index.html"}}).refusal, "could not create application window: no display");
    // A failed create must also take back the registration, or the application would own a window
    // that does not exist.
    EXPECT_TRUE(windows->all_window_ids().empty());
    EXPECT_TRUE(shell->events.empty());

    shell->create_failure.reset();
    shell->show_failure = "could not show application window: gone";
    EXPECT_EQ(open("app.one", Json{{"entry", "./index.html"}}).refusal, "could not show application window: gone");
    EXPECT_TRUE(windows->all_window_ids().empty());
    EXPECT_TRUE(shell->windows.empty());
    // The window had been made before showing it failed, so it has to be closed again. The count
    // covers both attempts: the failed create asked for no close, as there was nothing to close.
    EXPECT_EQ(shell->closes.size(), 1u);
}

TEST_F(WindowCommands, TheThemeReachesEveryEntryPageAndEveryLaterPageLoad) {
    const std::string framed = opened("app.one", Json{{"entry", "./index.html"}});
    const std::string native = opened("app.two", Json{{"entry", "./index.html"}, {"frame", "native"}});
    const Json theme = {{"mode", "light"}, {"variables", {{"--vantrel-background", "#fff"}}}};
    EXPECT_EQ(caller.call("application_window_set_theme", Json{{"theme", theme}}.dump()).value, Json(nullptr));

    // Keyed by webview label: two entries mean that the framed window's page got the theme but its
    // frame did not, since that would add a third label.
    std::map<std::string, std::string> by_webview(shell->scripts.begin(), shell->scripts.end());
    EXPECT_EQ(by_webview.size(), 2u);
    for (const std::string& webview : {"content-" + framed, native}) {
        ASSERT_TRUE(by_webview.contains(webview)) << webview;
        // The theme stands in the script as JSON text, passed on as it was sent.
        EXPECT_NE(by_webview[webview].find(R"({"mode":"light","variables":{"--vantrel-background":"#fff"}})"),
                  std::string::npos)
            << by_webview[webview];
        EXPECT_NE(by_webview[webview].find("\"vantrel-ui:\""), std::string::npos);
    }

    // A window opened afterwards gets the stored theme with each page it loads.
    shell->scripts.clear();
    const std::string later = opened("app.one", Json{{"entry", "./index.html"}});
    // The recording shell loads no pages, so the test calls the callback itself with the label of
    // the page's webview.
    shell->windows.at(later).callbacks.page_load("content-" + later);
    // Exactly one script shows that opening the window ran none; the theme came with the page
    // load.
    ASSERT_EQ(shell->scripts.size(), 1u);
    EXPECT_EQ(shell->scripts[0].first, "content-" + later);
    EXPECT_NE(shell->scripts[0].second.find(R"("mode":"light")"), std::string::npos);

    // Null is a theme too: stored and passed on as null.
    EXPECT_EQ(caller.call("application_window_set_theme", R"({"theme":null})").value, Json(nullptr));
    // Three windows are open by now, so the last script stands for the whole round.
    EXPECT_NE(shell->scripts.back().second.find("applyTheme(null)"), std::string::npos);
}

}  // namespace
}  // namespace vantrel::sdk::window
