// Commands of a test's own pages, as rows of the program's table: each call goes, with its
// arguments as the page sent them, to the function that the test manages as a TestCommands
// service. The function answers through the call's responder. Any webview may call them.
#pragma once

#include <functional>
#include <string_view>
#include <variant>

#include "base/json/call_arguments.h"
#include "base/json/value.h"
#include "shell/dispatch/command_row.h"

namespace vantrel::test_support {

struct TestCommands {
    std::function<void(const dispatch::CommandCall& call, json::Value arguments)> handle;
};

inline void start_test_command(const dispatch::CommandRow& /*row*/, dispatch::CommandCall call) {
    const auto commands = call.find_service<TestCommands>();
    if (!commands) return call.responder()->reject("no test commands are managed");
    const json::CallBody arguments = call.take_arguments();
    const auto* node = std::get_if<json::Node>(&arguments);
    commands->handle(call, node ? node->to_value() : json::Value(nullptr));
}

constexpr dispatch::CommandRow test_command(std::string_view name) {
    return dispatch::CommandRow{name, dispatch::CallerRule{.any_webview = true}, dispatch::Permission{},
                                dispatch::Runs::inline_on_call, &start_test_command};
}

}  // namespace vantrel::test_support
