/*
 * Runs native commands through dispatch_native_command and checks the reply together with the side
 * effects. A test gives a command name, JSON argument text and a window label to the fixture,
 * which parses the text, builds a NativeCall with a recording responder and passes it on with a
 * DispatchServices table. That table points at the fixture's own members, so a test sets the scene
 * by changing those members before the call and reads the notifications and events collected
 * afterwards. GoogleTest builds a fresh fixture for each test, so state carries over only between
 * calls inside one test.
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
#include "boot/fake_host_application.h"
#include "lib/dispatch/dispatcher.h"
#include "lib/dispatch/native_command.h"
#include "support/temp_dir.h"

namespace vantrel::dispatch {
namespace {

using Json = nlohmann::json;

// Both kinds of answer add to the same counter, so replies == 1 means the command answered exactly
// once, and 0 means that it left the responder alone.
class RecordingResponder final : public CallResponder {
public:
    void resolve(Json value) override {
        ++replies;
        resolved = std::move(value);
    }
    void reject(std::string text) override {
        ++replies;
        rejected = std::move(text);
    }
    int replies = 0;
    std::optional<Json> resolved;
    std::optional<std::string> rejected;
};

// Grants depend on the application as well as the permission: with the default set, "app.one" may
// show notifications, while "app.two" is refused the same permission.
class GrantList final : public packages::PermissionCheck {
public:
    bool grants(std::string_view application_id, std::string_view permission) const override {
        return application_id == "app.one" && granted.contains(std::string(permission));
    }
    std::set<std::string> granted{"notification:show", "fs:readWrite"};
};

class DispatcherTest : public ::testing::Test {
protected:
    // The settings and login item services are not set here; a test that needs them fills them in
    // itself, and SettingsCommandsReachTheSettingsStore first relies on their absence.
    DispatcherTest() {
        services.app = &app;
        services.coordinator = &coordinator;
        services.package_manager = &package_manager;
        services.permissions = &permissions;
        services.show_notification = [this](std::string title, std::string body) {
            notifications.emplace_back(std::move(title), std::move(body));
        };
        services.emit_to_all = [this](std::string_view event, Json payload) -> ErrorOr<void> {
            emitted.emplace_back(std::string(event), std::move(payload));
            return {};
        };
    }

    // Dispatches `command` with the JSON text of its arguments from `window`.
    std::shared_ptr<RecordingResponder> call(std::string command, std::string_view arguments = "{}",
                                             std::string window = "main") {
        auto responder = std::make_shared<RecordingResponder>();
        // The parse result is dereferenced without a check, so the argument text must be valid
        // JSON. The responder is passed as a shared pointer copy, which lets the test read it
        // after the call has been moved away.
        NativeCall native{std::move(command), *json::parse(arguments), std::move(window), true, responder};
        handled = dispatch_native_command(std::move(native), services);
        return responder;
    }
    // For calls expected to fail. A call that resolves yields "<resolved>", so a comparison with
    // an error text then fails with a readable message instead of reading an empty optional.
    std::string rejection(std::string command, std::string_view arguments = "{}", std::string window = "main") {
        auto responder = call(std::move(command), arguments, std::move(window));
        EXPECT_EQ(responder->replies, 1);
        return responder->rejected.value_or("<resolved>");
    }

    // Members are built in this order: the runtime must come before the application that takes it,
    // and the objects that services points to come before services.
    rt::Runtime runtime{1};
    boot::testing::FakeHostApplication app{runtime};
    boot::BootCoordinator coordinator{std::make_unique<system::SubsystemManager>()};
    packages::ApplicationPackageManager package_manager;
    GrantList permissions;
    DispatchServices services;
    std::vector<std::pair<std::string, std::string>> notifications;
    std::vector<std::pair<std::string, Json>> emitted;
    bool handled = false;
};

// Walks the enum by index and goes from value to name and back, so a missing or shared name breaks
// the round trip. The set then pins the number of distinct names.
TEST(NativeCommandNames, MatchExactlyTheFortySevenNames) {
    std::set<std::string_view> seen;
    for (std::size_t i = 0; i < native_command_count; ++i) {
        const auto command = static_cast<NativeCommand>(i);
        const std::string_view name = native_command_name(command);
        EXPECT_EQ(find_native_command(name), command) << name;
        seen.insert(name);
        // Lookup must be exact: one extra trailing space or one missing last letter already finds
        // nothing.
        EXPECT_FALSE(find_native_command(std::string(name) + " "));
        EXPECT_FALSE(find_native_command(name.substr(0, name.size() - 1)));
    }
    EXPECT_EQ(seen.size(), 47u);
    EXPECT_FALSE(find_native_command("Start_system"));
    EXPECT_FALSE(find_native_command(""));
}

// A false return comes with an untouched responder, so whoever made the call can still answer it.
// The upper-case name shows that case counts.
TEST_F(DispatcherTest, UnknownCommandsAndCommandsWithoutHandlersAreLeftToTheShell) {
    for (const char* command : {"no_such_command", "START_SYSTEM", "discover_applications", "application_fs_read_text"}) {
        auto responder = call(command);
        EXPECT_FALSE(handled) << command;
        EXPECT_EQ(responder->replies, 0) << command;
    }
}

TEST_F(DispatcherTest, PlatformIsLinuxWhateverTheArguments) {
    auto responder = call("application_os_platform", R"({"anything":[1,2]})");
    EXPECT_TRUE(handled);
    EXPECT_EQ(responder->resolved, Json("linux"));
}

TEST_F(DispatcherTest, ArgumentFailuresNameTheCommandAndTheKeyAndComeFirst) {
    EXPECT_EQ(rejection("application_notification_show", R"({"request":{"body":"b"}})"),
              "command application_notification_show missing required key applicationId");
    // The column counts from 1 in the argument text: the brace is 1, the quoted key takes 2 to 16,
    // the colon is 17 and the 5 stands at 18.
    EXPECT_EQ(rejection("application_notification_show", R"({"applicationId":5,"request":{"body":"b"}})"),
              "invalid args `applicationId` for command `application_notification_show`: invalid type: integer `5`, "
              "expected a string at line 1 column 18");
    // Column 29 is the brace that closes the inner object, where the missing field becomes
    // certain. The fixture has no settings service at this point, so the text also shows that
    // arguments are checked before the service is looked up.
    EXPECT_EQ(rejection("settings_save", R"({"request":{"autostart":true}})"),
              "invalid args `request` for command `settings_save`: missing field `minimized` at line 1 column 29");
    EXPECT_TRUE(notifications.empty());

    // Built by hand because call() can only send JSON. The command still counts as handled: a
    // rejection is an answer, unlike the false return for an unknown command.
    auto responder = std::make_shared<RecordingResponder>();
    NativeCall raw{"application_fs_data_local_path", RawBody{"bytes"}, "main", true, responder};
    EXPECT_TRUE(dispatch_native_command(std::move(raw), services));
    EXPECT_EQ(responder->rejected,
              "invalid args `applicationId` for command `application_fs_data_local_path`: the call carries a raw byte "
              "body, not a JSON object");
}

TEST_F(DispatcherTest, NotificationsAreCheckedTrimmedAndHandedOver) {
    const std::string body4096(4096, 'b');
    const std::string title256(256, 't');
    struct Case {
        std::string request;
        std::string outcome;  // the rejection, or "title|body" shown
    };
    // Limits apply after trimming: 4096 letters with a space on both sides are 4098 bytes, yet
    // they pass, while 4097 letters fail. A null or blank title falls back to the default one.
    // When the title is too long and the body is empty, the body's error is reported, so the body
    // is checked first.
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
    // The fixture is shared by all the cases, so the list is emptied first; otherwise a
    // notification from an earlier case would upset the count.
    for (const Case& c : cases) {
        notifications.clear();
        auto responder = call("application_notification_show", R"({"applicationId":"app.one","request":)" + c.request + "}");
        ASSERT_EQ(responder->replies, 1);
        if (responder->rejected) {
            EXPECT_EQ(*responder->rejected, c.outcome) << c.request;
            EXPECT_TRUE(notifications.empty());
        } else {
            ASSERT_EQ(notifications.size(), 1u) << c.request;
            EXPECT_EQ(notifications[0].first + "|" + notifications[0].second, c.outcome);
            EXPECT_EQ(responder->resolved, Json(nullptr));
        }
    }
    EXPECT_EQ(rejection("application_notification_show", R"({"applicationId":"app.two","request":{"body":"x"}})"),
              "application app.two does not have permission notification:show");
}

TEST_F(DispatcherTest, LocalDataPathNeedsThePermission) {
    // Leaves just the one permission, so the path command cannot be passing on the strength of the
    // notification grant.
    permissions.granted = {"fs:readWrite"};
    auto responder = call("application_fs_data_local_path", R"({"applicationId":"app.one"})");
    EXPECT_EQ(responder->resolved, Json(paths::data_home().string()));
    EXPECT_EQ(rejection("application_fs_data_local_path", R"({"applicationId":"app.x"})"),
              "application app.x does not have permission fs:readWrite");
}

TEST_F(DispatcherTest, StoppedAcknowledgementsReachTheWaitingRemovalOnce) {
    // Sets up what a waiting removal would hold: the sender is filed under the request id and the
    // test keeps the receiver.
    auto [sender, receiver] = rt::oneshot<std::optional<std::string>>();
    package_manager.pending_acknowledgements.emplace("r1", std::move(sender));
    EXPECT_EQ(rejection("application_manager_stopped", R"({"requestId":"r1"})", "splash"),
              "Application management is only available in the shell");
    // The refused call from the wrong window must not use up the entry, or the real
    // acknowledgement below would find nobody waiting.
    EXPECT_TRUE(package_manager.pending_acknowledgements.contains("r1"));

    // Both calls resolve with null, but the receiver gets "boom", the first value. A repeated or
    // unknown request id is therefore no error for the caller.
    EXPECT_EQ(call("application_manager_stopped", R"({"requestId":"r1","error":"boom"})")->resolved, Json(nullptr));
    EXPECT_EQ(call("application_manager_stopped", R"({"requestId":"r1","error":"again"})")->resolved, Json(nullptr));
    auto received = runtime.block_on(receiver.receive());
    ASSERT_TRUE(received);
    EXPECT_EQ(*received, std::optional<std::string>("boom"));
    EXPECT_EQ(call("application_manager_stopped", R"({"requestId":"unknown","error":null})")->resolved, Json(nullptr));
}

TEST_F(DispatcherTest, RefreshEmitsOnceUnlessARemovalRuns) {
    {
        // Holding the lock stands in for a running removal. The command is rejected at once rather
        // than waiting, and the lock is let go at the end of this block so that the next refresh
        // can succeed.
        auto removal = package_manager.removal_lock.try_lock();
        ASSERT_TRUE(removal);
        EXPECT_EQ(rejection("application_manager_refresh"),
                  "Application removal is in progress; refresh follows automatically");
        EXPECT_TRUE(emitted.empty());
    }
    EXPECT_EQ(call("application_manager_refresh")->resolved, Json(nullptr));
    ASSERT_EQ(emitted.size(), 1u);
    EXPECT_EQ(emitted[0].first, "application-manager://changed");
    // The extra parentheses keep the comma inside the braces from being read as a macro argument
    // separator.
    EXPECT_EQ(emitted[0].second, (Json{{"removed", false}}));
    EXPECT_TRUE(package_manager.removal_lock.try_lock());  // released again
}

TEST_F(DispatcherTest, BootCommandsKeepTheirWindowGuards) {
    // The two guards differ: the first call comes from the wrong window, while the second fails
    // because no startup failure has been reported. Neither may make the application exit.
    EXPECT_EQ(rejection("start_system", "{}", "main"), "system startup can only be requested by the splash window");
    EXPECT_EQ(rejection("close_startup_failure", "{}", "splash"), "the platform has not reported a startup failure");
    EXPECT_TRUE(app.exits().empty());
}

// Succeeds on each call and keeps the requested values in order, so a test can tell both how often
// and with what value the login item was set.
class CountingLoginItems final : public login_items::LoginItems {
public:
    ErrorOr<void> configure_login_item(bool enabled) override {
        configured.push_back(enabled);
        return {};
    }
    ErrorOr<void> disable_legacy_login_items() override { return {}; }
    std::vector<bool> configured;
};

TEST_F(DispatcherTest, SettingsCommandsReachTheSettingsStore) {
    // With valid arguments but no settings service, the command is rejected with the missing
    // service's name instead of using the null pointer.
    EXPECT_EQ(rejection("settings_get"), "command settings_get needs the service SettingsManager, which is not available");

    const vantrel::testing::TempDir folder("dispatch-settings");
    settings::SettingsManager manager(folder / "settings.json");
    CountingLoginItems login_items;
    services.settings = &manager;
    services.login_items = &login_items;

    auto saved = call("settings_save", R"({"request":{"autostart":true,"minimized":false}})");
    ASSERT_TRUE(saved->resolved) << saved->rejected.value_or("");
    EXPECT_EQ((*saved->resolved)["autostart"], true);
    EXPECT_EQ((*saved->resolved)["applicationVersion"], "1.0.4");
    // Exactly one entry: a save passes the autostart value on to the login items once.
    EXPECT_EQ(login_items.configured, (std::vector<bool>{true}));
    // A separate command reads the values back, which shows that the save reached the manager and
    // not just the reply.
    auto read = call("settings_get");
    ASSERT_TRUE(read->resolved);
    EXPECT_EQ((*read->resolved)["autostart"], true);
    EXPECT_EQ((*read->resolved)["minimized"], false);
}

}  // namespace
}  // namespace vantrel::dispatch
