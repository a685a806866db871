// An SDK command's blocking task that does not complete: the command's own text with the
// runtime's description of why.
#include "sdk/blocking_task.h"

#include <memory>
#include <optional>
#include <stdexcept>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <gtest/gtest.h>

#include "runtime/runtime.h"

namespace vantrel::sdk {
namespace {

constexpr std::string_view kFailed = "thing task failed: {}";

boost::asio::awaitable<ErrorOr<int>> run(std::function<ErrorOr<int>()> work) {
    co_return co_await run_blocking_task(kFailed, std::move(work));
}

TEST(BlockingTask, GivesTheWorksResultOrTheCommandsTextWhenTheWorkThrows) {
    rt::Runtime runtime{1};
    rt::set_blocking_executor(runtime.blocking_executor());
    EXPECT_EQ(runtime.block_on(run([] { return ErrorOr<int>(7); })).value_or(0), 7);
    EXPECT_EQ(runtime.block_on(run([]() -> ErrorOr<int> { return make_error("its own failure"); })).error().message,
              "its own failure");
    EXPECT_EQ(runtime.block_on(run([]() -> ErrorOr<int> { throw std::runtime_error("boom"); })).error().message,
              "thing task failed: task panicked: boom");
    EXPECT_EQ(runtime.block_on(run([]() -> ErrorOr<int> { throw 5; })).error().message,
              "thing task failed: task panicked: unknown exception");
}

TEST(BlockingTask, AJobThePoolDropsUnrunIsACancelledTask) {
    boost::asio::io_context caller;
    auto pool = std::make_unique<boost::asio::io_context>();
    rt::set_blocking_executor(pool->get_executor());
    std::optional<ErrorOr<int>> result;
    bool ran = false;
    auto waits = [](std::optional<ErrorOr<int>>* out, bool* ran) -> boost::asio::awaitable<void> {
        std::function<ErrorOr<int>()> work = [ran] {
            *ran = true;
            return ErrorOr<int>(1);
        };
        *out = co_await run(std::move(work));
    };
    boost::asio::co_spawn(caller, waits(&result, &ran), boost::asio::detached);
    caller.poll();  // the job is queued on the pool, which never runs
    ASSERT_FALSE(result);
    pool.reset();
    caller.run();
    ASSERT_TRUE(result);
    EXPECT_FALSE(ran);
    EXPECT_EQ(result->error().message, "thing task failed: task was cancelled");
}

}  // namespace
}  // namespace vantrel::sdk
