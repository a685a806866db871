// The transfer loop on a worker of a runtime, as the programs install it: an aborted waiter stops
// its exchange and the loop goes on; a thread that waits for an exchange is let go when the
// runtime shuts down, and the loop's own thread is refused such a wait instead of locking up.
#include <chrono>
#include <future>
#include <memory>
#include <string>

#include <boost/asio/post.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "fakes/fake_remote_server_process.h"
#include "net/http_client.h"
#include "net/transfer_loop.h"
#include "runtime/runtime.h"
#include "runtime/task.h"
#include "support/event_wait.h"
#include "support/temp_dir.h"

namespace vantrel::net {
namespace {

namespace asio = boost::asio;
using test_support::kEventLimit;
using test_support::poll_until;

std::optional<std::string> loop_environment_none(std::string_view) { return std::nullopt; }

// The body, or the failure's detail; "<not completed>" when the exchange did not end.
asio::awaitable<std::string> awaited(HttpClient client, std::string url) {
    Request request{.url = std::move(url)};  // named: g++ 12 destroys a temporary of a co_await twice
    auto response = co_await client.exchange(std::move(request));
    if (!response) co_return "<not completed>";
    co_return *response ? (*response)->body : response->error().detail;
}

// A waiting call made on the worker that runs the coroutine.
asio::awaitable<std::string> waited_for_here(HttpClient client, std::string url) {
    auto response = client.send({.url = std::move(url)});
    co_return response ? response->body : response.error().detail;
}

class TransferLoopTest : public ::testing::Test {
protected:
    TransferLoopTest() {
        server_.set_routes(nlohmann::json::array({{{"prefix", "/held"}, {"hang", true}}, {{"prefix", "/"}, {"body", "ok"}}}));
    }

    [[nodiscard]] std::string url(std::string_view target) const { return server_.origin() + std::string(target); }
    [[nodiscard]] bool server_holds(std::size_t requests) const {
        return poll_until(kEventLimit, [&] { return server_.requests().size() == requests; });
    }

    const vantrel::testing::TempDir dir_{"net-transfer-loop"};
    const test_support::FakeRemoteServer server_{dir_.path()};
    const HttpClient client_{ClientOptions{.environment = loop_environment_none}};
};

TEST_F(TransferLoopTest, AnAbortedWaiterEndsAtOnceAndTheLoopGoesOn) {
    rt::Runtime runtime(1);
    install_transfer_loop(runtime.executor().context());
    auto held = rt::spawn(runtime.executor(), awaited(client_, url("/held")));
    ASSERT_TRUE(server_holds(1));
    held.abort();
    auto joined = runtime.block_on(held.join());
    ASSERT_TRUE(joined) << joined.error().description;
    EXPECT_EQ(*joined, "<not completed>");

    EXPECT_EQ(runtime.block_on(awaited(client_, url("/page"))), "ok");
    EXPECT_EQ(runtime.block_on(waited_for_here(client_, url("/page"))),
              "a transfer cannot be waited for on the thread that drives it");
}

TEST_F(TransferLoopTest, AThreadWaitingForAnExchangeIsLetGoWhenTheRuntimeShutsDown) {
    auto runtime = std::make_unique<rt::Runtime>(1, 1);
    install_transfer_loop(runtime->executor().context());
    auto sent = std::make_shared<std::promise<TransferResult<Response>>>();
    auto outcome = sent->get_future();
    asio::post(runtime->blocking_executor(),
               [client = client_, url = url("/held"), sent] { sent->set_value(client.send({.url = url})); });
    ASSERT_TRUE(server_holds(1));

    EXPECT_TRUE(runtime->shutdown(std::chrono::duration_cast<std::chrono::milliseconds>(kEventLimit)))
        << "the blocking pool still waited for the exchange";
    ASSERT_EQ(outcome.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    auto response = outcome.get();
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error().detail, "the transfer was cancelled");
}

}  // namespace
}  // namespace vantrel::net
