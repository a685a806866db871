// The HTTP commands called through the command table for two applications, one holding
// "http:request", against fake servers on the loopback interface.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "fakes/fake_remote_server_process.h"
#include "net/transfer_loop.h"
#include "sdk/command_caller.h"
#include "sdk/http/application_http_service.h"
#include "sdk/http/commands.h"
#include "support/temp_dir.h"

namespace vantrel::sdk::http {

using test::Json;
using test::Reply;

class HttpCommands : public ::testing::Test {
protected:
    // No proxy from the test's environment reaches into these exchanges; `environment` is where
    // the commands read theirs.
    explicit HttpCommands(net::EnvironmentLookup environment = [](std::string_view) { return std::nullopt; }) {
        caller.manage(std::make_shared<ApplicationHttpService>(std::move(environment)));
        // As in the program, the exchanges wait on a worker of the commands' runtime.
        net::install_transfer_loop(caller.executor().context());
    }

    Reply request(const Json& request, std::string_view application = "app.web") {
        return caller.call("application_http_request", Json{{"applicationId", application}, {"request", request}}.dump());
    }
    Reply probe(const Json& request, std::string_view application = "app.web") {
        return caller.call("application_http_probe", Json{{"applicationId", application}, {"request", request}}.dump());
    }
    [[nodiscard]] std::string url(std::string_view target) const { return server.origin() + std::string(target); }

    const vantrel::testing::TempDir root{"sdk-http"};
    const test_support::FakeRemoteServer server{root.path()};
    test::CommandCaller caller{commands(), {
        {"app.web", packages::RegisteredApplication{"Web", root.path(), root.path(), {"http:request"}}},
        {"app.none", packages::RegisteredApplication{"None", root.path(), root.path(), {"fs:readWrite"}}},
    }};
};

}  // namespace vantrel::sdk::http
