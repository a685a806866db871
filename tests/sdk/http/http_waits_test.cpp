// Exchanges wait on the transfer loop, not on a thread: while 200 requests wait for a server
// that never answers, all of them are open at once and a file command still answers.
#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "net/transfer_loop.h"
#include "sdk/command_caller.h"
#include "sdk/fs/commands.h"
#include "sdk/http/application_http_service.h"
#include "sdk/http/commands.h"
#include "support/event_wait.h"
#include "fakes/fake_remote_server_process.h"
#include "support/temp_dir.h"

namespace vantrel::sdk::http {
namespace {

using test::Json;
using test::Reply;

// Starts 200 requests against a route that hangs, keeps a future for each, and calls a file
// command once the server has recorded them all. The HTTP and file rows are joined into one table,
// so a single caller runs both kinds of command. The transfer loop runs on that caller's executor,
// so it is installed after the caller is built and before the first request starts.
std::vector<dispatch::CommandRow> http_and_file_rows() {
    std::vector<dispatch::CommandRow> rows;
    for (const auto& row : commands()) rows.push_back(row);
    for (const auto& row : fs::commands()) rows.push_back(row);
    return rows;
}

TEST(HttpWaits, AFileCommandAnswersWhile200RequestsWait) {
    constexpr std::size_t kWaiting = 200;
    const vantrel::testing::TempDir root{"sdk-http-waits"};
    const test_support::FakeRemoteServer server{root.path()};
    // The hanging route keeps each exchange open, so a request can end early only by failing.
    server.set_routes(Json::array({{{"prefix", "/slow"}, {"hang", true}}}));
    const auto rows = http_and_file_rows();
    test::CommandCaller caller{rows, {{"app.web", packages::RegisteredApplication{"Web", root.path(), root.path(),
                                                                                  {"http:request", "fs:readWrite"}}}}};
    // Each lookup by name comes back empty, so http_proxy is unset here.
    caller.manage(std::make_shared<ApplicationHttpService>([](std::string_view) { return std::nullopt; }));
    net::install_transfer_loop(caller.executor().context());

    std::vector<std::future<Reply>> waiting;
    for (std::size_t i = 0; i < kWaiting; ++i) {
        // The paths run from /slow/0 to /slow/199, all under the hanging prefix. The time limit is
        // the largest one accepted, to keep the requests from running out during the test.
        const Json request = {{"url", server.origin() + "/slow/" + std::to_string(i)}, {"timeoutMs", 120000}};
        waiting.push_back(caller.start("application_http_request",
                                       Json{{"applicationId", "app.web"}, {"request", request}}.dump()));
    }
    // Every one of them reached the server: none waits for another to end.
    EXPECT_TRUE(test_support::poll_until(test_support::kEventLimit, [&] { return server.requests().size() == kWaiting; }))
        << server.requests().size() << " of " << kWaiting << " requests arrived";

    const Reply exists = caller.call("application_fs_exists",
                                     Json{{"applicationId", "app.web"}, {"request", {{"path", "."}}}}.dump());
    ASSERT_TRUE(exists.value) << exists.refusal.value_or("");
    EXPECT_EQ(*exists.value, Json(true));
    // A wait of zero seconds only asks whether a reply is ready; timeout means the request is
    // still open after the file command has answered.
    for (auto& request : waiting)
        EXPECT_EQ(request.wait_for(std::chrono::seconds(0)), std::future_status::timeout) << "a request ended early";
}

}  // namespace
}  // namespace vantrel::sdk::http
