// How the SDK's tests call a native command as the main window's page does, and wait for its
// one reply.
#pragma once

#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "base/json/node.h"
#include "shell/dispatch/dispatcher.h"
#include "support/event_wait.h"

namespace vantrel::test_support {

// The reply of one call: the value it resolved with (objects keep the order their members were
// written in), or the text it was refused with.
struct PageReply {
    std::optional<nlohmann::ordered_json> value;
    std::optional<std::string> refusal;
};

class PromisedReply final : public dispatch::CallResponder {
public:
    void resolve(nlohmann::ordered_json value) override { promise.set_value({std::move(value), std::nullopt}); }
    void reject(std::string text) override { promise.set_value({std::nullopt, std::move(text)}); }
    std::promise<PageReply> promise;
};

// `arguments`: the call's JSON text. The reply, once it comes.
inline std::future<PageReply> start_from_main_page(const dispatch::CommandTable& table,
                                                   const dispatch::CommandEnvironment& environment,
                                                   std::string command, std::string_view arguments) {
    auto responder = std::make_shared<PromisedReply>();
    auto reply = responder->promise.get_future();
    dispatch::CommandCall call{std::move(command), *json::parse(arguments), {"main", "main"}, responder, environment};
    EXPECT_TRUE(dispatch::dispatch_command(table, std::move(call)));
    return reply;
}

// The same, waiting for the reply; a call that is never answered is refused with "<no reply>".
inline PageReply call_from_main_page(const dispatch::CommandTable& table, const dispatch::CommandEnvironment& environment,
                                     std::string command, std::string_view arguments) {
    auto reply = start_from_main_page(table, environment, std::move(command), arguments);
    if (reply.wait_for(kEventLimit) != std::future_status::ready) return {{}, "<no reply>"};
    return reply.get();
}

}  // namespace vantrel::test_support
