// The dispatcher's steps on a table of its own: the caller first, then the arguments, then
// the permission of the application they name, then the handler, inline or as a task.
#include <array>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "shell/dispatch/dispatcher.h"
#include "packages/application/package_manager.h"
#include "shell/dispatch/permission_check.h"
#include "runtime/runtime.h"

namespace vantrel::dispatch {
namespace {

struct Named {
    std::string application_id;
    std::string name;
};

// A service that the fixture does not manage from the start, so that `counted` can be called both
// without it and with it.
struct Counter {
    int calls = 0;
};

// Joins both arguments, so the answer shows that each reached its own field.
Reply echo_name(const CommandCall&, Named args) { return json::Value(args.application_id + ":" + args.name); }

Reply window_of(const CommandCall& call) { return json::Value(call.window()); }

Reply counted(const CommandCall& call) {
    // TRY leaves the handler with the error when the service is missing; the name given here
    // appears in that error's text.
    auto counter = TRY(call.service<Counter>("Counter"));
    return json::Value(++counter->calls);
}

// A directory entry, whose members come in this order and not sorted.
Reply entry(const CommandCall&) {
    return json::OrderedValue{{"name", "a.txt"}, {"path", "/d/a.txt"}, {"isFile", true}, {"isDirectory", false}};
}

// The call and the arguments come by value: the coroutine goes on after the dispatcher has
// returned, and its frame must own what it still uses.
boost::asio::awaitable<Reply> later(CommandCall call, Named args) {
    // Suspends and resumes through the executor, so the reply is made there and not inside
    // dispatch_command.
    co_await boost::asio::post(call.executor(), boost::asio::use_awaitable);
    co_return json::Value(call.command() + " " + args.name);
}

}  // namespace
}  // namespace vantrel::dispatch

// The specialisation must stand after Named, whose members it points to, and before the rows that
// need it to read arguments. It cannot be written inside vantrel::dispatch, hence the namespace
// that closes and opens again.
template <>
struct vantrel::json::Arguments<vantrel::dispatch::Named> {
    static constexpr auto fields = std::make_tuple(required("applicationId", &dispatch::Named::application_id),
                                                   required("name", &dispatch::Named::name));
};

namespace vantrel::dispatch {
namespace {

constexpr std::array<std::string_view, 1> page_webviews{"page"};
constexpr CallerRule page{page_webviews};
// Besides the webview's label this rule asks that the webview be alone in its window; a call with
// sole_webview false is refused.
constexpr CallerRule page_window{page_webviews, /*takes_window=*/true};
constexpr std::array<std::string_view, 2> both_webviews{"page", "other"};
constexpr CallerRule both{both_webviews};

// echo_name stands here twice, once with a permission and once without, so the answers of those
// two rows differ by the permission check alone.
constexpr CommandRow rows[] = {
    command<&echo_name>("echo_name", page),
    command<&echo_name>("granted_name", page, Permission{"name:read"}),
    command<&window_of>("window_of", page_window),
    command<&counted>("counted", both),
    command<&entry>("entry", page),
    command<&later>("later", page, Permission{"name:read"}),
};

class OnlyAppOne final : public packages::PermissionCheck {
public:
    // One pair is granted, app.one with name:read. For the rest the answer is false, which is a
    // refusal and not a failed check.
    ErrorOr<bool> grants(std::string_view application_id, std::string_view permission) const override {
        return application_id == "app.one" && permission == "name:read";
    }
};

// Keeps the one answer; a task's answer is waited for.
class Answer final : public CallResponder {
public:
    // A promise takes one value, and a second set_value throws, so a call must be answered once,
    // by either resolve or reject.
    void resolve(json::OrderedValue value) override { promise_.set_value(json::write(value)); }
    // The prefix sets a refusal apart from a resolved string, which is written as JSON and keeps
    // its quotes: "x:n" with quotes is an answer, error: and a text is not.
    void reject(std::string text) override { promise_.set_value("error: " + text); }
    std::optional<std::string> wait() {
        // A lost answer ends as nullopt after 30 seconds instead of hanging the test. get()
        // empties the future, so neither wait() nor answered() may be called after a wait() that
        // succeeded.
        if (future_.wait_for(std::chrono::seconds(30)) != std::future_status::ready) return std::nullopt;
        return future_.get();
    }
    bool answered() { return future_.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }

private:
    // Must be declared before future_, whose initialiser takes the future from it.
    std::promise<std::string> promise_;
    std::future<std::string> future_ = promise_.get_future();
};

class CommandTableTest : public ::testing::Test {
protected:
    CommandTableTest() {
        services->manage<packages::PermissionCheck>(std::make_shared<OnlyAppOne>());
    }

    struct Call {
        std::string command;
        std::string arguments = "{}";
        std::string webview = "page";
        bool sole_webview = true;
    };
    // The answer, "<left to the shell>" when the dispatcher did not take the call.
    std::string dispatch(const Call& c) {
        auto answer = std::make_shared<Answer>();
        // The window's label is derived from the webview's, so "window-of-page" in an answer
        // proves that the handler read the window and not the webview. The arguments must be valid
        // JSON, since the result of the parse is used unchecked.
        CommandCall call{c.command, *json::parse(c.arguments), {c.webview, "window-of-" + c.webview, c.sole_webview},
                         answer, {services, runtime.executor()}};
        // A call that is not taken must leave the responder untouched, because someone else is to
        // answer it.
        if (!dispatch_command(*table, std::move(call))) {
            EXPECT_FALSE(answer->answered());
            return "<left to the shell>";
        }
        return answer->wait().value_or("<no answer in time>");
    }

    rt::Runtime runtime{1};
    std::shared_ptr<shell::ManagedServices> services = std::make_shared<shell::ManagedServices>();
    // The namespaces decide about names that have no row. They are tried in order, so "page_" must
    // stand before the empty prefix, which matches every name.
    std::optional<CommandTable> table = *CommandTable::create(
        {rows}, {{"page_", page}, {"", both}});
};

TEST_F(CommandTableTest, CallerThenArgumentsThenPermissionThenHandler) {
    struct Case {
        Call call;
        std::string answer;
    };
    const std::vector<Case> cases = {
        {{"echo_name", R"({"applicationId":"x","name":"n"})"}, R"("x:n")"},
        // The caller is checked before the arguments are read.
        {{"echo_name", R"({"name":5})", "other"}, "error: command echo_name is not available to this page"},
        {{"window_of", "{}", "page", false},
         "error: command window_of can only be called from a window that holds a single webview"},
        {{"window_of"}, R"("window-of-page")"},
        // An object keeps the members in the order the handler wrote them.
        {{"entry"}, R"({"name":"a.txt","path":"/d/a.txt","isFile":true,"isDirectory":false})"},
        // The arguments are read before the permission of the application they name.
        {{"granted_name", R"({"applicationId":"app.two"})"}, "error: command granted_name missing required key name"},
        {{"granted_name", R"({"applicationId":"app.two","name":"n"})"},
         "error: application app.two does not have permission name:read"},
        {{"granted_name", R"({"applicationId":"app.one","name":"n"})"}, R"("app.one:n")"},
        {{"echo_name", R"({"applicationId":"app.two","name":"n"})"}, R"("app.two:n")"},
        // A task answers from the executor.
        {{"later", R"({"applicationId":"app.one","name":"n"})"}, R"("later n")"},
        {{"later", R"({"applicationId":"app.two","name":"n"})"}, "error: application app.two does not have permission name:read"},
        {{"counted", "{}", "other"}, "error: command counted needs the service Counter, which is not available"},
    };
    // EXPECT_EQ lets the remaining cases run after one has failed, and the command and arguments
    // in the message tell which it was.
    for (const Case& c : cases) EXPECT_EQ(dispatch(c.call), c.answer) << c.call.command << " " << c.call.arguments;
}

TEST_F(CommandTableTest, NamesWithoutRowsFollowTheFirstNamespaceThatHoldsThem) {
    // "page_" matches first and admits only the page. The empty prefix, which would admit "other",
    // is not consulted.
    EXPECT_EQ(dispatch({"page_unknown", "{}", "other"}), "error: command page_unknown is not available to this page");
    EXPECT_EQ(dispatch({"page_unknown", "{}", "page"}), "<left to the shell>");
    // Falls through to the empty prefix, whose rule admits "page" and "other" but no stranger.
    EXPECT_EQ(dispatch({"unknown", "{}", "other"}), "<left to the shell>");
    EXPECT_EQ(dispatch({"unknown", "{}", "stranger"}), "error: command unknown is not available to this page");

    // With no namespaces nothing claims a name without a row, so even a stranger's call is left to
    // the shell.
    auto without_namespaces = *CommandTable::create({rows}, {});
    table.reset();
    table.emplace(std::move(without_namespaces));
    EXPECT_EQ(dispatch({"unknown", "{}", "stranger"}), "<left to the shell>");
}

TEST_F(CommandTableTest, HandlersGetTheManagedServicesOfTheirTime) {
    auto counter = std::make_shared<Counter>();
    // Managed only after the table was built, so the handler has to look the service up when it is
    // called.
    services->manage(counter);
    // Two different pages call, and the count goes from 1 to 2, so both reached the same object.
    EXPECT_EQ(dispatch({"counted"}), "1");
    EXPECT_EQ(dispatch({"counted", "{}", "other"}), "2");
    EXPECT_EQ(counter->calls, 2);
}

TEST(CommandTable, RefusesTwoRowsOfOneName) {
    // Handler and caller rule differ from the first row of this name; the name alone makes the
    // clash, even across two lists of rows.
    constexpr CommandRow more[] = {command<&window_of>("counted", page)};
    auto table = CommandTable::create({rows, more}, {});
    ASSERT_FALSE(table);
    EXPECT_EQ(table.error().message, "the command counted is registered twice");
}

}  // namespace
}  // namespace vantrel::dispatch
