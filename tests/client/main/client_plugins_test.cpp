// The command-line and shell plugins' commands on the native command table: the matches of the
// command line, and opening a path or address through the one opener.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <variant>

#include "base/json/node.h"
#include "shell/dispatch/dispatcher.h"
#include "main/command_line_plugin.h"
#include "main/shell_plugin.h"
#include "runtime/runtime.h"
#include "shell/dispatch/managed_services.h"
#include "support/event_wait.h"

namespace vantrel::client {
namespace {

// Carries an answer from the runtime's thread to the waiting test. It keeps any JSON value,
// because cli|cli_matches answers with an object and not with a string.
class PluginAnswerResponder final : public dispatch::CallResponder {
public:
    struct Refusal {
        std::string text;
    };
    using Answer = std::variant<json::OrderedValue, Refusal>;
    void resolve(json::OrderedValue value) override { answer_.set_value(std::move(value)); }
    void reject(std::string text) override { answer_.set_value(Refusal{std::move(text)}); }
    // Callable once per responder, as a promise gives out its future only once.
    std::future<Answer> answer() { return answer_.get_future(); }

private:
    std::promise<Answer> answer_;
};

class ClientPlugins : public ::testing::Test {
protected:
    // Runs one command on the given table and waits for its answer. args must be valid JSON, since
    // the parse result is dereferenced at once.
    PluginAnswerResponder::Answer call(const dispatch::CommandTable& table, const std::string& webview,
                                 const std::string& command, const std::string& args = "{}") {
        auto responder = std::make_shared<PluginAnswerResponder>();
        auto answer = responder->answer();
        dispatch::CommandCall native{command, *json::parse(args), {webview, webview}, responder,
                                     {services, runtime.executor()}};
        // The call is moved into the dispatcher, while the local responder pointer keeps the
        // promise alive until the future is read.
        EXPECT_TRUE(dispatch::dispatch_command(table, std::move(native)));
        return answer.get();
    }
    // Gives an empty string for a successful answer, so tests can compare the text, check that it
    // is not empty, or print it in a failure message.
    static std::string refusal(const PluginAnswerResponder::Answer& answer) {
        return std::holds_alternative<PluginAnswerResponder::Refusal>(answer) ? std::get<PluginAnswerResponder::Refusal>(answer).text
                                                                        : "";
    }

    // First declared, last destroyed: the executor passed to each call outlives the services and
    // both tables.
    rt::Runtime runtime{1};
    std::shared_ptr<shell::ManagedServices> services = std::make_shared<shell::ManagedServices>();
    dispatch::CommandTable cli{*dispatch::CommandTable::create({command_line_commands()}, {})};
    dispatch::CommandTable shell{*dispatch::CommandTable::create({shell_plugin_commands()}, {})};
};

TEST_F(ClientPlugins, TheCommandLinesMatchesForTheMainWindow) {
    // The command reads its arguments from the managed services, so they must be stored before the
    // call. The list leaves out the program's name.
    services->manage(std::make_shared<CommandLine>(std::vector<std::string>{"-s", "http://h/a?b#c", "-m"}));
    const auto answer = call(cli, "main", "cli|cli_matches");
    ASSERT_TRUE(std::holds_alternative<json::OrderedValue>(answer)) << refusal(answer);
    // The comparison is on the written text, so the order of the keys counts too. Options that
    // were not given still appear, with a null value and 0 occurrences.
    EXPECT_EQ(json::write(std::get<json::OrderedValue>(answer)),
              R"({"args":{"server":{"value":"http://h/a?b#c","occurrences":1},"title":{"value":null,"occurrences":0},)"
              R"("max":{"value":true,"occurrences":1},"release":{"value":null,"occurrences":0}},"subcommand":null})");
    // The command line is managed and valid here, so only the webview's label leads to the
    // refusal.
    EXPECT_EQ(refusal(call(cli, "splash", "cli|cli_matches")), "command cli|cli_matches is not available to this page");
}

TEST_F(ClientPlugins, ACommandLineThatDoesNotParseIsAnError) {
    services->manage(std::make_shared<CommandLine>(std::vector<std::string>{"--other"}));
    // Building CommandLine with an unknown option succeeds; the error appears only as the refusal
    // of the call.
    EXPECT_FALSE(refusal(call(cli, "main", "cli|cli_matches")).empty());
}

TEST_F(ClientPlugins, OpenGoesThroughTheOpenerWithTheTargetAsItsOnlyArgument) {
    // The process id in the name keeps test runs at the same time out of each other's log.
    const auto folder = std::filesystem::temp_directory_path() / ("client-plugins-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto log = folder / "opened";
    ::setenv("VANTREL_OPENER", VANTREL_FAKE_OPENER, 1);
    ::setenv("FAKE_OPENER_LOG", log.c_str(), 1);
    // The space in the address shows that the target reaches the opener as one argument and is not
    // split.
    const auto answer = call(shell, "main", "shell|open", R"({"path":"https://example.com/a b"})");
    EXPECT_TRUE(std::holds_alternative<json::OrderedValue>(answer)) << refusal(answer);
    // Reads the log afresh on each call; a file that does not exist yet reads as empty, which is
    // what the polling below relies on.
    auto opened = [&] {
        std::ifstream in(log);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // The opener is a separate program, so its log can appear after the command has already
    // answered.
    EXPECT_TRUE(test_support::poll_until(test_support::kEventLimit, [&] { return !opened().empty(); }));
    EXPECT_EQ(opened(), "https://example.com/a b\n");
    // No program named by the page, no target that reads as an option, no other page.
    EXPECT_FALSE(refusal(call(shell, "main", "shell|open", R"({"path":"x","with":"firefox"})")).empty());
    // A target that starts with dashes would be read by the opener as an option, so it is refused.
    EXPECT_FALSE(refusal(call(shell, "main", "shell|open", R"({"path":"--help"})")).empty());
    EXPECT_EQ(refusal(call(shell, "splash", "shell|open", R"({"path":"x"})")),
              "command shell|open is not available to this page");
    // Still the single line of the first call, after three refused ones.
    EXPECT_EQ(opened(), "https://example.com/a b\n");
    ::unsetenv("VANTREL_OPENER");
    ::unsetenv("FAKE_OPENER_LOG");
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace vantrel::client
