// Calls an SDK area's commands through the command table, as the main window's page does, for
// the applications of a registry, and waits for each reply.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "shell/dispatch/dispatcher.h"
#include "packages/registry/application_package_registry.h"
#include "runtime/blocking.h"
#include "runtime/runtime.h"
#include "sdk/page_call.h"

namespace vantrel::sdk::test {

using Json = nlohmann::ordered_json;  // replies keep the order their members were written in
using Reply = test_support::PageReply;

class CommandCaller {
public:
    CommandCaller(std::span<const dispatch::CommandRow> rows, packages::RegistryTable applications)
        : table_(*dispatch::CommandTable::create({rows}, {})) {
        rt::set_blocking_executor(runtime_.blocking_executor());
        EXPECT_TRUE(registry_->replace(std::move(applications)));
        services_->manage(registry_);
        services_->manage(std::shared_ptr<packages::PermissionCheck>(registry_));
    }

    // The applications the commands know of, to replace between calls.
    packages::ApplicationPackageRegistry& registry() { return *registry_; }

    // A further service the commands take.
    template <class T>
    void manage(std::shared_ptr<T> service) {
        services_->manage<T>(std::move(service));
    }

    // The command called from the main window's page with these arguments (JSON text).
    Reply call(std::string command, std::string_view arguments) {
        return test_support::call_from_main_page(table_, {services_, runtime_.executor()}, std::move(command),
                                                 arguments);
    }

    // The same call, answered later.
    std::future<Reply> start(std::string command, std::string_view arguments) {
        return test_support::start_from_main_page(table_, {services_, runtime_.executor()}, std::move(command),
                                                  arguments);
    }

    // The runtime's one worker.
    boost::asio::io_context::executor_type executor() { return runtime_.executor(); }

private:
    rt::Runtime runtime_{1};
    std::shared_ptr<packages::ApplicationPackageRegistry> registry_ =
        std::make_shared<packages::ApplicationPackageRegistry>();
    std::shared_ptr<shell::ManagedServices> services_ = std::make_shared<shell::ManagedServices>();
    const dispatch::CommandTable table_;
};

}  // namespace vantrel::sdk::test
