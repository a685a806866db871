// run_blocking: a job's result comes back as ErrorOr, and an ErrorOr result as it is.
#include "runtime/blocking.h"

#include <string>

#include <gtest/gtest.h>

#include "runtime/runtime.h"
#include "runtime/test_support.h"

namespace vantrel::rt {
namespace {

// One slot for each kind of job: a plain value, a job that returns its own ErrorOr, and one that
// returns nothing.
struct BlockingOutcomes {
    ErrorOr<int> value;
    ErrorOr<int> failed;
    ErrorOr<void> nothing;
};

// Only collects the outcomes and leaves checking to the test, because the ASSERT macros use a
// plain return, which a coroutine may not contain. The jobs run one after another, each awaited
// before the next starts.
asio::awaitable<BlockingOutcomes> run_jobs(Runtime* runtime) {
    BlockingOutcomes outcomes;
    auto value = [] { return 42; };
    outcomes.value = co_await run_blocking(std::move(value), runtime->blocking_executor());
    auto failed = []() -> ErrorOr<int> { return make_error("the job's own failure"); };
    outcomes.failed = co_await run_blocking(std::move(failed), runtime->blocking_executor());
    auto nothing = [] {};
    outcomes.nothing = co_await run_blocking(std::move(nothing), runtime->blocking_executor());
    co_return outcomes;
}

TEST(RunBlocking, GivesTheJobsResultAsErrorOr) {
    testing::Watchdog watchdog;
    Runtime runtime(2, 2);
    // The coroutine holds just a pointer to the runtime, which is valid because block_on waits for
    // it to finish.
    auto outcomes = runtime.block_on(run_jobs(&runtime));
    EXPECT_EQ(outcomes.value, 42);
    ASSERT_FALSE(outcomes.failed);
    EXPECT_EQ(outcomes.failed.error().message, "the job's own failure");
    EXPECT_TRUE(outcomes.nothing);
}

}  // namespace
}  // namespace vantrel::rt
