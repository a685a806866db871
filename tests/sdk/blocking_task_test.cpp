// An SDK command's blocking task that does not complete: the command's own text with the
// runtime's description of why.
#include "sdk/blocking_task.h"

#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <stdexcept>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <gtest/gtest.h>

#include "runtime/runtime.h"

namespace vantrel::sdk {
namespace {

// The placeholder takes the runtime's description, so a job that threw "boom" reads `thing task
// failed: task N panicked with message boom`.
constexpr std::string_view kFailed = "thing task failed: {}";

// Takes `work` by value so that the coroutine's own frame owns the job while it is suspended. A
// reference could outlive the caller's temporary, since an awaitable does not start until it is
// awaited.
boost::asio::awaitable<ErrorOr<int>> run(std::function<ErrorOr<int>()> work) {
    co_return co_await run_blocking_task(kFailed, std::move(work));
}

TEST(BlockingTask, GivesTheWorksResultOrTheCommandsTextWhenTheWorkThrows) {
    rt::Runtime runtime{1};
    rt::set_blocking_executor(runtime.blocking_executor());
    EXPECT_EQ(runtime.block_on(run([] { return ErrorOr<int>(7); })).value_or(0), 7);
    // An error the work returns is an ordinary result and arrives unchanged, without the `kFailed`
    // text around it.
    EXPECT_EQ(runtime.block_on(run([]() -> ErrorOr<int> { return make_error("its own failure"); })).error().message,
              "its own failure");
    // Each job has an identifier of its own, which the runtime's description names.
    const std::string boom =
        runtime.block_on(run([]() -> ErrorOr<int> { throw std::runtime_error("boom"); })).error().message;
    // An int is no `std::exception` and carries no message, so the expected text stops after
    // "panicked".
    const std::string five = runtime.block_on(run([]() -> ErrorOr<int> { throw 5; })).error().message;
    std::smatch first, second;
    ASSERT_TRUE(std::regex_match(boom, first, std::regex(R"(thing task failed: task ([1-9][0-9]*) panicked with message boom)")))
        << boom;
    ASSERT_TRUE(std::regex_match(five, second, std::regex(R"(thing task failed: task ([1-9][0-9]*) panicked)"))) << five;
    EXPECT_NE(first[1].str(), second[1].str());
}

TEST(BlockingTask, AJobThePoolDropsUnrunIsACancelledTask) {
    boost::asio::io_context caller;
    // Held by pointer so that the test can destroy the pool while the job is still in its queue.
    auto pool = std::make_unique<boost::asio::io_context>();
    rt::set_blocking_executor(pool->get_executor());
    std::optional<ErrorOr<int>> result;
    bool ran = false;
    // Captures nothing and takes pointers instead: a coroutine copies its parameters into its
    // frame, while captures stay in the closure object, which may be gone when it resumes.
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
    // Destroying an io_context destroys its queued handlers without calling them. The waiting
    // coroutine then has to end with an error, which `caller.run()` lets it deliver.
    pool.reset();
    caller.run();
    ASSERT_TRUE(result);
    EXPECT_FALSE(ran);
    const std::string text = result->error().message;
    EXPECT_TRUE(std::regex_match(text, std::regex(R"(thing task failed: task [1-9][0-9]* was cancelled)"))) << text;
}

}  // namespace
}  // namespace vantrel::sdk
