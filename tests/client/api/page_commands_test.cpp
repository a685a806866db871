// Which page may call what: the client's own pages get the four page commands and nothing of
// the shell; a page of any other address reaches no native command at all.
#include "api/page_commands.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "api/config.h"
#include "shell/dispatch/dispatcher.h"
#include "runtime/runtime.h"
#include "shell/bridge/bridge_message.h"
#include "shell/dispatch/managed_services.h"

namespace vantrel::client {
namespace {

// The one answer of a call, from whichever thread gives it.
class AnswerResponder final : public dispatch::CallResponder {
public:
    // The reply is read as a string, which suits the commands under test because each of them
    // answers with text. The promise takes one answer only; a second would throw.
    void resolve(json::OrderedValue value) override { answer_.set_value(value.get<std::string>()); }
    // Wrapping the text in Refusal keeps it apart from a successful reply, which is also a string.
    void reject(std::string text) override { answer_.set_value(Refusal{std::move(text)}); }
    struct Refusal {
        std::string text;
    };
    using Answer = std::variant<std::string, Refusal>;
    // May be called once per responder, because a promise hands out its future a single time.
    std::future<Answer> answer() { return answer_.get_future(); }

private:
    std::promise<Answer> answer_;
};

class PageCommands : public ::testing::Test {
protected:
    // The members below are already built when this body runs. The services receive a shared
    // pointer, so the update made afterwards changes the same SharedConfig that the commands look
    // up.
    PageCommands() {
        services->manage(config);
        config->update([](Config& c) {
            c.url = "https://server.example/app";
            c.title = "The <b>title</b>";
            c.version = "1.0.4";
        });
    }

    // The call's answer, or nothing when the table leaves the call to the shell.
    std::optional<AnswerResponder::Answer> call(const std::string& webview, const std::string& command) {
        // The responder is shared between this function and the call, so it outlives the dispatch
        // whichever thread answers.
        auto responder = std::make_shared<AnswerResponder>();
        auto answer = responder->answer();
        // One label serves as both window and webview, and the arguments are an empty object
        // because these commands take none.
        dispatch::CommandCall native{command, *json::parse("{}"), {webview, webview}, responder,
                                     {services, runtime.executor()}};
        // False means that no row matched and nobody will answer. Returning here matters: waiting
        // on the future would block forever, as the local responder keeps its promise alive.
        if (!dispatch::dispatch_command(*table, std::move(native))) {
            return std::nullopt;
        }
        // Blocks until the command has answered, possibly from the runtime's own thread.
        return answer.get();
    }

    // Declared first and therefore destroyed last, so the executor handed to each call outlives
    // the services, the config and the table.
    rt::Runtime runtime{1};
    std::shared_ptr<shell::ManagedServices> services = std::make_shared<shell::ManagedServices>();
    std::shared_ptr<SharedConfig> config = std::make_shared<SharedConfig>();
    std::optional<dispatch::CommandTable> table{*client_command_table()};
};

TEST_F(PageCommands, OwnPagesGetTheFourCommands) {
    struct Case {
        const char* webview;
        const char* command;
        std::string reply;
    };
    const Case cases[] = {
        {"splash", "get_system_text", "The <b>title</b>"},
        {"splash", "get_version", "1.0.4"},
        {"main", "get_win_url", "https://server.example/app"},
        {"main", "get_user_name", login_name()},
        {"splash", "get_user_name", login_name()},
    };
    // The expected user name comes from login_name() itself, as it differs between machines; the
    // other replies are the values set in the fixture. The title comes back with its markup
    // unescaped.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.webview) + " " + c.command);
        const auto answer = call(c.webview, c.command);
        ASSERT_TRUE(answer);
        ASSERT_TRUE(std::holds_alternative<std::string>(*answer));
        EXPECT_EQ(std::get<std::string>(*answer), c.reply);
    }
}

// Two outcomes are kept apart: a known command called from a webview without access is answered
// with a refusal, while an unknown name is not answered by this table at all.
TEST_F(PageCommands, OtherWebviewsAndNamesAreRefused) {
    const auto refused = call("frame-other", "get_version");
    ASSERT_TRUE(refused);
    ASSERT_TRUE(std::holds_alternative<AnswerResponder::Refusal>(*refused));
    EXPECT_EQ(std::get<AnswerResponder::Refusal>(*refused).text, "command get_version is not available to this page");
    // A name of no row is left to the shell's not-found answer.
    EXPECT_FALSE(call("main", "get_window_title"));
    // Command names match by exact case, so this is an unknown name and not a refused one.
    EXPECT_FALSE(call("splash", "GET_VERSION"));
}

TEST(PagePermissions, OnlyTheProgramsOwnPagesReachTheBridge) {
    // The same key is passed to the check below, so a wrong key can never be the cause of a
    // refusal here.
    const shell::BridgeMessage message{"key", "get_win_url", json::Node::object({}, {})};
    struct Case {
        const char* url;
        bool admitted;
    };
    const Case cases[] = {
        {"vantrel-app://localhost/splash.html", true},
        {"vantrel-app://localhost/unsupported-server.html", true},
        {"https://server.example/app", false},
        {"http://127.0.0.1:4875/", false},
        {"vantrel-app://localhost.server.example/splash.html", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // The label is "main" in each case, which leaves the address to decide. A host that merely
        // begins with "localhost" is refused, so the host has to match as a whole.
        const shell::BridgeCaller caller{std::string("main"), c.url};
        EXPECT_EQ(shell::check_bridge_caller(message, "key", caller).has_value(), c.admitted);
    }
}

}  // namespace
}  // namespace vantrel::client
