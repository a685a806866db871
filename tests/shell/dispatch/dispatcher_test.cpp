/*
 * Drives the program's real command table through dispatch_command, with fakes for the host,
 * permissions, notifications and page events. Each helper builds a call from JSON text, notes in
 * `handled` whether the dispatcher took it, and returns a responder that counts the replies and
 * keeps them. The fixture owns the services and only lends them to the registry, so a test can
 * change the grants or read what was recorded between two calls. The tests go from lookup and
 * caller rules through argument errors to the effects of single handlers.
 */
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "base/paths/xdg.h"
#include "bin/vantrel/boot/boot_coordinator.h"
#include "bin/vantrel/boot/commands/vantrel_commands.h"
#include "bin/vantrel/boot/fake_host_application.h"
#include "shell/dispatch/dispatcher.h"
#include "shell/dispatch/page_events.h"
#include "lib/login_items/login_items.h"
#include "lib/settings/settings_manager.h"
#include "packages/application/package_manager.h"
#include "shell/dispatch/permission_check.h"
#include "runtime/runtime.h"
#include "sdk/notification/notification_sender.h"
#include "support/temp_dir.h"

namespace vantrel::dispatch {
namespace {

using Json = nlohmann::json;

class RecordingResponder final : public CallResponder {
public:
    void resolve(json::OrderedValue value) override {
        // Counted apart from the stored values, so that a second reply shows up even when it
        // overwrites the first, and silence can be told from a null result.
        ++replies;
        resolved = std::move(value);
    }
    void reject(std::string text) override {
        ++replies;
        rejected = std::move(text);
    }
    int replies = 0;
    // Kept as plain nlohmann::json, whose objects do not remember insertion order, so comparisons
    // here do not depend on the order of members.
    std::optional<Json> resolved;
    std::optional<std::string> rejected;
};

class GrantList final : public packages::PermissionCheck {
public:
    // Applications other than app.one are refused whatever they ask for; for app.one the set below
    // decides, and a test may replace it between calls.
    ErrorOr<bool> grants(std::string_view application_id, std::string_view permission) const override {
        return application_id == "app.one" && granted.contains(std::string(permission));
    }
    std::set<std::string> granted{"notification:show", "fs:readWrite"};
};

class RecordingNotifications final : public sdk::notification::NotificationSender {
public:
    void show(std::string title, std::string body) override { shown.emplace_back(std::move(title), std::move(body)); }
    std::vector<std::pair<std::string, std::string>> shown;
};

class RecordingPageEvents final : public PageEvents {
public:
    ErrorOr<void> emit_to_all(std::string_view event, json::OrderedValue payload) override {
        emitted.emplace_back(std::string(event), Json(std::move(payload)));
        return {};
    }
    // The target is dropped and the event lands in the same list as those sent to all, so a test
    // can count events but cannot tell whom they were meant for.
    ErrorOr<void> emit_to(std::string_view, std::string_view event, json::OrderedValue payload) override {
        return emit_to_all(event, std::move(payload));
    }
    std::vector<std::pair<std::string, Json>> emitted;
};

// A managed service that the test fixture owns.
template <class T, class S>
std::shared_ptr<T> owned_by_test(S& service) {
    // The aliasing constructor with an empty owner gives a pointer that counts nothing and does
    // not delete the service. The caller must therefore keep the service alive for as long as the
    // registry may hand it out.
    return std::shared_ptr<T>(std::shared_ptr<void>(), &service);
}

class DispatcherTest : public ::testing::Test {
protected:
    // The lent members are declared before `services` and so are destroyed after it. The settings
    // manager and the login items are not registered here, which lets a test see the refusal for a
    // missing service first.
    DispatcherTest() {
        services->manage(owned_by_test<boot::HostApplication>(app));
        services->manage(owned_by_test<boot::BootCoordinator>(coordinator));
        services->manage(owned_by_test<packages::ApplicationPackageManager>(package_manager));
        services->manage(owned_by_test<packages::PermissionCheck>(permissions));
        services->manage(owned_by_test<sdk::notification::NotificationSender>(notifier));
        services->manage(owned_by_test<PageEvents>(page_events));
    }

    // Dispatches `command` with the JSON text of its arguments from `window`. The caller is
    // the main page in every case, so that the handlers' own window guards are reached.
    std::shared_ptr<RecordingResponder> call(std::string command, std::string_view arguments = "{}",
                                             std::string window = "main") {
        // Returns without waiting, so the replies can be read at once only for commands that
        // answer before dispatch_command returns.
        auto responder = std::make_shared<RecordingResponder>();
        CommandCall native{std::move(command), *json::parse(arguments), {"main", std::move(window)}, responder,
                           {services, runtime.executor()}};
        // Describes the latest dispatch only, so it must be checked before the next call.
        handled = dispatch_command(table, std::move(native));
        return responder;
    }
    // Dispatches `command` without arguments from the webview of that label, alone in its window.
    std::shared_ptr<RecordingResponder> call_from(std::string webview, std::string command) {
        auto responder = std::make_shared<RecordingResponder>();
        // The one label serves as webview and window alike. The caller rule is what these calls
        // test, while call() varies the window and keeps the webview "main".
        CommandCall native{std::move(command), *json::parse("{}"), {webview, webview}, responder,
                           {services, runtime.executor()}};
        handled = dispatch_command(table, std::move(native));
        return responder;
    }
    std::string rejection(std::string command, std::string_view arguments = "{}", std::string window = "main") {
        auto responder = call(std::move(command), arguments, std::move(window));
        EXPECT_EQ(responder->replies, 1);
        // A command that resolved against expectation yields a marker that matches no refusal, so
        // the failed comparison shows what happened.
        return responder->rejected.value_or("<resolved>");
    }

    // Comes first because the fake application is built with it, and it must outlive the calls
    // that use its executor.
    rt::Runtime runtime{1};
    boot::testing::FakeHostApplication app{runtime};
    boot::BootCoordinator coordinator{std::make_unique<system::SubsystemManager>()};
    packages::ApplicationPackageManager package_manager;
    GrantList permissions;
    RecordingNotifications notifier;
    RecordingPageEvents page_events;
    // References to the fakes' own lists under shorter names: clearing one clears the record
    // itself.
    std::vector<std::pair<std::string, std::string>>& notifications = notifier.shown;
    std::vector<std::pair<std::string, Json>>& emitted = page_events.emitted;
    std::shared_ptr<shell::ManagedServices> services = std::make_shared<shell::ManagedServices>();
    const CommandTable table = *boot::vantrel_commands();
    bool handled = false;
};

// The program's 47 native commands, and names that have no row.
constexpr std::string_view answered[] = {
    "main_ready",           "start_system",          "close_startup_failure",       "settings_get",
    "settings_save",        "application_manager_refresh", "application_manager_stopped", "application_os_platform",
    "application_notification_show", "application_fs_data_local_path", "discover_applications",
    "application_fs_read_text", "application_fs_write_text", "application_fs_exists", "application_fs_read_dir",
    "application_secrets_protect", "application_secrets_reveal", "application_secrets_reveal_system",
    "application_secrets_remove", "application_fs_mkdir", "application_fs_rename", "application_fs_remove_dir",
    "application_fs_open", "application_fs_open_in_code", "application_fs_code_available",
    "application_storage_read", "application_storage_write", "application_shortcut_create_desktop",
    "application_dialog_open", "application_tray_set_items", "application_http_request", "application_http_probe",
    "application_manager_list", "application_manager_remove", "application_process_run",
    "application_process_write", "application_process_stop",
    "application_window_open", "application_window_close", "application_window_focus", "application_window_exists",
    "application_window_close_all", "application_window_set_theme",
    "application_terminal_start", "application_terminal_write", "application_terminal_resize",
    "application_terminal_stop",
};
// application_no_such has a known prefix but no row, application_http is the beginning of two real
// names, and no_such_command has neither.
constexpr std::string_view without_rows[] = {"application_no_such", "application_http", "no_such_command"};

TEST_F(DispatcherTest, TheTableFindsTheAnsweredCommandsByTheirExactNamesOnly) {
    ASSERT_EQ(std::size(answered), 47u);
    // With equal sizes, and each listed name found below, the table can hold no command that the
    // list lacks.
    EXPECT_EQ(table.rows().size(), std::size(answered));
    for (const std::string_view name : answered) {
        const CommandRow* row = table.find(name);
        ASSERT_TRUE(row) << name;
        EXPECT_EQ(row->name, name);
        // One character more and one fewer must both miss, as with "main_ready " and "main_read",
        // which rules out matching by prefix.
        EXPECT_FALSE(table.find(std::string(name) + " ")) << name;
        EXPECT_FALSE(table.find(name.substr(0, name.size() - 1))) << name;
    }
    for (const std::string_view name : without_rows) EXPECT_FALSE(table.find(name)) << name;
    // The case of letters counts, and an empty name finds nothing instead of the first row.
    EXPECT_FALSE(table.find("Start_system"));
    EXPECT_FALSE(table.find(""));
}

TEST_F(DispatcherTest, NamesWithoutHandlersAreLeftToTheShellOrRefusedToPagesTheyDoNotServe) {
    for (const std::string_view name : without_rows) {
        auto from_main = call_from("main", std::string(name));
        EXPECT_FALSE(handled) << name;
        EXPECT_EQ(from_main->replies, 0) << name;
        // The SDK serves the main window's page only.
        auto from_splash = call_from("splash", std::string(name));
        // Names that begin with application_ are kept for the main page even when they have no
        // row, so the splash page is refused. Other names without a row are open to both pages and
        // go on to the shell.
        if (name.starts_with("application_")) {
            EXPECT_TRUE(handled) << name;
            EXPECT_EQ(from_splash->rejected, "command " + std::string(name) + " is not available to this page");
        } else {
            EXPECT_FALSE(handled) << name;
            EXPECT_EQ(from_splash->replies, 0) << name;
        }
    }
    // No page but the program's own two reaches a native command, known or not.
    for (const char* name : {"settings_get", "application_os_platform", "no_such_command", "application_no_such"}) {
        auto responder = call_from("frame-application-1", name);
        EXPECT_TRUE(handled) << name;
        // Two of these names have rows and two have none, yet the refusal reads the same.
        EXPECT_EQ(responder->rejected, "command " + std::string(name) + " is not available to this page");
    }
}

TEST_F(DispatcherTest, UnknownCommandsAndCommandsWithoutHandlersAreLeftToTheShell) {
    // START_SYSTEM differs from a real command in its letters' case alone, and that is enough to
    // leave it to the shell.
    for (const char* command : {"no_such_command", "START_SYSTEM", "application_no_such"}) {
        auto responder = call(command);
        EXPECT_FALSE(handled) << command;
        EXPECT_EQ(responder->replies, 0) << command;
    }
}

TEST_F(DispatcherTest, PlatformIsLinuxWhateverTheArguments) {
    // The handler reads no arguments, so a key it does not know is no error.
    auto responder = call("application_os_platform", R"({"anything":[1,2]})");
    EXPECT_TRUE(handled);
    EXPECT_EQ(responder->resolved, Json("linux"));
}

TEST_F(DispatcherTest, ArgumentFailuresNameTheCommandAndTheKeyAndComeFirst) {
    // The request is present and well formed, so the missing applicationId is the only thing to
    // report.
    EXPECT_EQ(rejection("application_notification_show", R"({"request":{"body":"b"}})"),
              "command application_notification_show missing required key applicationId");
    // The column counts characters from 1 and points at the offending value: the brace, the quoted
    // key and the colon take 17, so the 5 stands at 18.
    EXPECT_EQ(rejection("application_notification_show", R"({"applicationId":5,"request":{"body":"b"}})"),
              "invalid args `applicationId` for command `application_notification_show`: invalid type: integer `5`, "
              "expected a string at line 1 column 18");
    // Column 29 is the brace that closes the inner object, the place where it is certain that
    // `minimized` will not come.
    EXPECT_EQ(rejection("settings_save", R"({"request":{"autostart":true}})"),
              "invalid args `request` for command `settings_save`: missing field `minimized` at line 1 column 29");
    // The refused calls above must not have shown anything.
    EXPECT_TRUE(notifications.empty());

    // call() builds JSON bodies only, so the call with a raw body is put together by hand.
    auto responder = std::make_shared<RecordingResponder>();
    CommandCall raw{"application_fs_data_local_path", json::RawBody{"bytes"}, {"main", "main"}, responder,
                    {services, runtime.executor()}};
    EXPECT_TRUE(dispatch_command(table, std::move(raw)));
    EXPECT_EQ(responder->rejected,
              "invalid args `applicationId` for command `application_fs_data_local_path`: the call carries a raw byte "
              "body, not a JSON object");
}

TEST_F(DispatcherTest, NotificationsAreCheckedTrimmedAndHandedOver) {
    // Both strings have exactly the greatest length allowed, so one more character tips a case
    // into a refusal.
    const std::string body4096(4096, 'b');
    const std::string title256(256, 't');
    struct Case {
        std::string request;
        std::string outcome;  // the rejection, or "title|body" shown
    };
    // Trimming comes before measuring: 4096 bytes between two spaces pass although the raw text
    // has 4098, while 4097 letters are refused. A title that is null, missing or blank gives way
    // to the default one. The body is checked before the title, so the last case, where both are
    // wrong, gets the body's text.
    const std::vector<Case> cases = {
        {R"({"body":"  hello \u3000"})", "Vantrel|hello"},
        {R"({"title":null,"body":"x"})", "Vantrel|x"},
        {R"({"title":" \n ","body":"x"})", "Vantrel|x"},
        {R"({"title":" Build ","body":"x","extra":1})", "Build|x"},
        {R"({"body":"   "})", "notification body must contain between 1 and 4096 bytes"},
        {R"({"body":" )" + body4096 + R"( "})", "Vantrel|" + body4096},
        {R"({"body":")" + body4096 + R"(b"})", "notification body must contain between 1 and 4096 bytes"},
        {R"({"title":")" + title256 + R"(","body":"x"})", title256 + "|x"},
        {R"({"title":")" + title256 + R"(t","body":"x"})", "notification title cannot exceed 256 bytes"},
        {R"({"title":")" + title256 + R"(t","body":""})", "notification body must contain between 1 and 4096 bytes"},
    };
    for (const Case& c : cases) {
        // The list would otherwise grow from case to case, and each accepted case expects exactly
        // one entry.
        notifications.clear();
        auto responder = call("application_notification_show", R"({"applicationId":"app.one","request":)" + c.request + "}");
        ASSERT_EQ(responder->replies, 1);
        // The responder decides how the outcome is read: as the refusal's text, with nothing
        // shown, or as the title and body of the one notification.
        if (responder->rejected) {
            EXPECT_EQ(*responder->rejected, c.outcome) << c.request;
            EXPECT_TRUE(notifications.empty());
        } else {
            ASSERT_EQ(notifications.size(), 1u) << c.request;
            EXPECT_EQ(notifications[0].first + "|" + notifications[0].second, c.outcome);
            // Success carries no data, so the page gets null.
            EXPECT_EQ(responder->resolved, Json(nullptr));
        }
    }
    // The arguments are valid here, so the call gets as far as the permission check and fails
    // there.
    EXPECT_EQ(rejection("application_notification_show", R"({"applicationId":"app.two","request":{"body":"x"}})"),
              "application app.two does not have permission notification:show");
}

TEST_F(DispatcherTest, LocalDataPathNeedsThePermission) {
    // Cut down to the one permission, which shows that it is enough by itself.
    permissions.granted = {"fs:readWrite"};
    auto responder = call("application_fs_data_local_path", R"({"applicationId":"app.one"})");
    // The expected path is computed at run time, since the data folder depends on the environment
    // of the test.
    EXPECT_EQ(responder->resolved, Json(paths::data_home().string()));
    EXPECT_EQ(rejection("application_fs_data_local_path", R"({"applicationId":"app.x"})"),
              "application app.x does not have permission fs:readWrite");
}

TEST_F(DispatcherTest, StoppedAcknowledgementsReachTheWaitingRemovalOnce) {
    auto [sender, receiver] = rt::oneshot<std::optional<std::string>>();
    // Stands for a removal that waits for its application to stop: it holds the receiver, and the
    // acknowledgement finds the sender by the request's id.
    package_manager.pending_acknowledgements.emplace("r1", std::move(sender));
    // The window is wrong, so the handler refuses before it touches the entry. If the entry were
    // taken here, the real acknowledgement would find nobody waiting.
    EXPECT_EQ(rejection("application_manager_stopped", R"({"requestId":"r1"})", "splash"),
              "Application management is only available in the shell");
    EXPECT_TRUE(package_manager.pending_acknowledgements.contains("r1"));

    EXPECT_EQ(call("application_manager_stopped", R"({"requestId":"r1","error":"boom"})")->resolved, Json(nullptr));
    // The entry went with the first acknowledgement, so this one finds none. It still resolves
    // with null, and its "again" is not delivered.
    EXPECT_EQ(call("application_manager_stopped", R"({"requestId":"r1","error":"again"})")->resolved, Json(nullptr));
    // The value has been sent by now, so this does not wait for anything further.
    auto received = runtime.block_on(receiver.receive());
    ASSERT_TRUE(received);
    // There are two layers: the outer one says that something was sent, the inner one holds the
    // application's error and would be empty after a clean stop.
    EXPECT_EQ(*received, std::optional<std::string>("boom"));
    // An id that nobody waits for is not an error either.
    EXPECT_EQ(call("application_manager_stopped", R"({"requestId":"unknown","error":null})")->resolved, Json(nullptr));
}

// The commands of the main window alone that have a refusal of their own carry it in their
// caller rule: other pages get that text, not the dispatcher's; the other commands keep it.
TEST_F(DispatcherTest, MainWindowCommandsRefuseOtherPagesWithTheirPartsTexts) {
    // The last two commands have no text of their own and show the dispatcher's for contrast.
    const std::pair<const char*, const char*> own_texts[] = {
        {"application_manager_list", "Application management is only available in the shell"},
        {"application_manager_remove", "Application management is only available in the shell"},
        {"application_manager_stopped", "Application management is only available in the shell"},
        {"application_window_set_theme", "only the shell can update the application theme"},
        {"application_fs_exists", "command application_fs_exists is not available to this page"},
        {"application_manager_refresh", "command application_manager_refresh is not available to this page"},
    };
    for (const char* page : {"splash", "frame-application-1"}) {
        for (const auto& [command, text] : own_texts) {
            // Adds the page and the command to each failure in this round, since the checks below
            // do not name them.
            SCOPED_TRACE(std::string(page) + " " + command);
            auto responder = call_from(page, command);
            EXPECT_TRUE(handled);
            EXPECT_EQ(responder->replies, 1);
            EXPECT_EQ(responder->rejected, text);
        }
    }
}

TEST_F(DispatcherTest, RefreshEmitsOnceUnlessARemovalRuns) {
    {
        // Holds the lock as a running removal would. The end of this block releases it, which the
        // second refresh needs to succeed.
        auto removal = package_manager.removal_lock.try_lock();
        ASSERT_TRUE(removal);
        EXPECT_EQ(rejection("application_manager_refresh"),
                  "Application removal is in progress; refresh follows automatically");
        EXPECT_TRUE(emitted.empty());
    }
    EXPECT_EQ(call("application_manager_refresh")->resolved, Json(nullptr));
    // Exactly one event: the refused refresh sent none, and the successful one did not repeat
    // itself.
    ASSERT_EQ(emitted.size(), 1u);
    EXPECT_EQ(emitted[0].first, "application-manager://changed");
    EXPECT_EQ(emitted[0].second, (Json{{"removed", false}}));
    EXPECT_TRUE(package_manager.removal_lock.try_lock());  // released again
}

TEST_F(DispatcherTest, BootCommandsKeepTheirWindowGuards) {
    EXPECT_EQ(rejection("start_system", "{}", "main"), "system startup can only be requested by the splash window");
    // Here the window is the right one and the state is not: no failure was reported, so there is
    // none to close.
    EXPECT_EQ(rejection("close_startup_failure", "{}", "splash"), "the platform has not reported a startup failure");
    // Neither refused command may have asked the application to exit.
    EXPECT_TRUE(app.exits().empty());
}

class CountingLoginItems final : public login_items::LoginItems {
public:
    ErrorOr<void> configure_login_item(bool enabled) override {
        // Keeps every call in order, so a test sees how often the login item was configured as
        // well as the last value.
        configured.push_back(enabled);
        return {};
    }
    ErrorOr<void> disable_legacy_login_items() override { return {}; }
    std::vector<bool> configured;
};

TEST_F(DispatcherTest, SettingsCommandsReachTheSettingsStore) {
    // The service is not managed yet, so the refusal names it. The same command succeeds further
    // down, once the manager is registered.
    EXPECT_EQ(rejection("settings_get"), "command settings_get needs the service SettingsManager, which is not available");

    const vantrel::testing::TempDir folder("dispatch-settings");
    settings::SettingsManager manager(folder / "settings.json");
    CountingLoginItems login_items;
    // Both services are locals that the registry only borrows, so no command that needs them may
    // run after this test body has ended.
    services->manage(owned_by_test<settings::SettingsManager>(manager));
    services->manage(owned_by_test<login_items::LoginItems>(login_items));

    auto saved = call("settings_save", R"({"request":{"autostart":true,"minimized":false}})");
    ASSERT_TRUE(saved->resolved) << saved->rejected.value_or("");
    EXPECT_EQ((*saved->resolved)["autostart"], true);
    // The version was not part of the request, so the reply is the full set of settings and not an
    // echo of what was sent.
    EXPECT_EQ((*saved->resolved)["applicationVersion"], "1.0.4");
    // One entry means that saving configured the login item once, with the requested value.
    EXPECT_EQ(login_items.configured, (std::vector<bool>{true}));
    // Reads through a second command, which shows that the values were kept and not merely
    // returned by the save.
    auto read = call("settings_get");
    ASSERT_TRUE(read->resolved);
    EXPECT_EQ((*read->resolved)["autostart"], true);
    EXPECT_EQ((*read->resolved)["minimized"], false);
}

}  // namespace
}  // namespace vantrel::dispatch
