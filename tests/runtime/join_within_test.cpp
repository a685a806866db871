// Waiting for a task within a limit: a task that ends in time is joined as it is, one that
// does not is aborted and waited for until it has ended.
#include "runtime/join_within.h"

#include <chrono>

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <gtest/gtest.h>

#include "runtime/runtime.h"
#include "runtime/test_support.h"
#include "support/event_wait.h"

namespace vantrel::rt {
namespace {

using namespace std::chrono_literals;

asio::awaitable<void> ends_at_once() { co_return; }

// Ends only when it is aborted.
asio::awaitable<void> waits_an_hour() {
    asio::steady_timer hour(co_await asio::this_coro::executor, 1h);
    co_await hour.async_wait(asio::use_awaitable);
}

class JoinWithin : public ::testing::Test {
protected:
    testing::Watchdog watchdog_;
    Runtime runtime_{2};
};

TEST_F(JoinWithin, ATaskThatEndsInTimeIsJoinedAndOneThatDoesNotIsAbortedAndWaitedFor) {
    struct Case {
        const char* what;
        bool ends_by_itself;
        std::chrono::milliseconds limit;
    };
    const auto plenty = std::chrono::duration_cast<std::chrono::milliseconds>(test_support::kEventLimit);
    const Case cases[] = {
        {"ends in time", true, plenty},
        {"does not end within the limit", false, 20ms},
        {"no time at all", false, 0ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto looked = spawn(runtime_.executor(), c.ends_by_itself ? ends_at_once() : waits_an_hour());
        EXPECT_EQ(runtime_.block_on(ended_within(&looked, c.limit)), c.ends_by_itself);
        // ended_within leaves the task as it is: it ends only by itself.
        EXPECT_EQ(looked.finished(), c.ends_by_itself);

        auto joined = spawn(runtime_.executor(), c.ends_by_itself ? ends_at_once() : waits_an_hour());
        runtime_.block_on(join_within(&joined, c.limit));
        const auto result = runtime_.block_on(joined.join());
        EXPECT_EQ(result.has_value(), c.ends_by_itself);
        if (!result) {
            EXPECT_EQ(result.error().kind, TaskFailure::Kind::cancelled);
        }
        looked.abort();
    }
}

}  // namespace
}  // namespace vantrel::rt
