// Calls an SDK area's commands through the command table, as the main window's page does, for
// the applications of a registry, and waits for each reply.
#pragma once

#include <future>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "lib/dispatch/dispatcher.h"
#include "packages/registry/application_package_registry.h"
#include "runtime/blocking.h"
#include "runtime/runtime.h"
#include "support/event_wait.h"

namespace vantrel::sdk::test {

using Json = nlohmann::ordered_json;  // replies keep the order their members were written in

// The reply of one call: the value it resolved with, or the text it was refused with.
struct Reply {
    std::optional<Json> value;
    std::optional<std::string> refusal;
};

class PromisedReply final : public dispatch::CallResponder {
public:
    void resolve(Json value) override { promise.set_value(Reply{std::move(value), std::nullopt}); }
    void reject(std::string text) override { promise.set_value(Reply{std::nullopt, std::move(text)}); }
    std::promise<Reply> promise;
};

class CommandCaller {
public:
    CommandCaller(std::span<const dispatch::CommandRow> rows, packages::RegistryTable applications)
        : table_(*dispatch::CommandTable::create({rows}, {})) {
        rt::set_blocking_executor(runtime_.blocking_executor());
        EXPECT_TRUE(registry_->replace(std::move(applications)));
        services_->manage(registry_);
        services_->manage(std::shared_ptr<packages::PermissionCheck>(registry_));
    }

    // The command called from the main window's page with these arguments (JSON text).
    Reply call(std::string command, std::string_view arguments) {
        auto responder = std::make_shared<PromisedReply>();
        auto reply = responder->promise.get_future();
        dispatch::NativeCall native{std::move(command), *json::parse(arguments), "main", "main", true, responder};
        EXPECT_TRUE(dispatch::dispatch_native_command(table_, std::move(native), {services_, runtime_.executor()}));
        if (reply.wait_for(test_support::kEventLimit) != std::future_status::ready) return Reply{{}, "<no reply>"};
        return reply.get();
    }

private:
    rt::Runtime runtime_{1};
    std::shared_ptr<packages::ApplicationPackageRegistry> registry_ =
        std::make_shared<packages::ApplicationPackageRegistry>();
    std::shared_ptr<shell::ManagedServices> services_ = std::make_shared<shell::ManagedServices>();
    const dispatch::CommandTable table_;
};

}  // namespace vantrel::sdk::test
