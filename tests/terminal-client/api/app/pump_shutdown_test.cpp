// Ending the event pump at the exit: a pump that sees `stop_pump` ends by itself; one that does
// not is cancelled from the 51st check on, and the exit never waits longer than its checks.
#include "api/app/pump_shutdown.h"

#include <chrono>

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <gtest/gtest.h>

#include "runtime/channel.h"
#include "runtime/runtime.h"
#include "runtime/task.h"

namespace tuiostrel {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;

// Ends after the tick in which it finds the flag set, like the pump.
asio::awaitable<void> polite(std::shared_ptr<std::atomic<bool>> stop) {
    asio::steady_timer timer(co_await asio::this_coro::executor);
    while (!stop->load()) {
        timer.expires_after(1ms);
        co_await timer.async_wait(asio::use_awaitable);
    }
}

// Never looks at the flag; only a cancellation ends it.
asio::awaitable<void> deaf() {
    asio::steady_timer timer(co_await asio::this_coro::executor);
    timer.expires_after(std::chrono::hours(1));
    co_await timer.async_wait(asio::use_awaitable);
}

asio::awaitable<vantrel::rt::TaskResult<void>> join(vantrel::rt::TaskHandle<void>* task) { co_return co_await task->join(); }

App make_app() {
    auto [sender, receiver] = vantrel::rt::unbounded_channel<AppMessage>();
    return App{.sender = std::move(sender), .receiver = std::move(receiver)};
}

TEST(PumpShutdown, APumpThatSeesTheFlagEndsWithoutBeingCancelled) {
    vantrel::rt::Runtime runtime(2);
    App app = make_app();
    app.pump_task = vantrel::rt::spawn(runtime.executor(), polite(app.stop_pump));
    EXPECT_TRUE(stop_event_pump(app));
    EXPECT_TRUE(app.stop_pump->load());
    EXPECT_TRUE(runtime.block_on(join(&app.pump_task)).has_value()) << "it ended on its own";
}

TEST(PumpShutdown, APumpThatIgnoresTheFlagIsCancelledAfterHalfTheChecks) {
    vantrel::rt::Runtime runtime(2);
    App app = make_app();
    app.pump_task = vantrel::rt::spawn(runtime.executor(), deaf());
    (void)stop_event_pump(app);  // 101 checks, cancelling from the 51st
    auto result = runtime.block_on(join(&app.pump_task));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, vantrel::rt::TaskFailure::Kind::cancelled);
}

TEST(PumpShutdown, TheWaitEndsAfterTheLastCheckEvenIfThePumpGoesOn) {
    vantrel::rt::Runtime runtime(2);
    App app = make_app();
    app.pump_task = vantrel::rt::spawn(runtime.executor(), deaf());
    PumpShutdownSettings never_cancel{.checks = 5, .cancel_from_check = 6, .pause = 100us};
    EXPECT_FALSE(stop_event_pump(app, never_cancel));
    app.pump_task.abort();
}

}  // namespace
}  // namespace tuiostrel
