// A wait completed from another thread: once the handler is submitted, its context may go away
// at any moment (the handler ran, and what it woke tore the runtime down), so the completing
// thread must not touch that context again.
#include <atomic>
#include <thread>

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/execution.hpp>
#include <boost/asio/io_context.hpp>
#include <gtest/gtest.h>

#include "runtime/watch.h"

namespace vantrel::rt {
namespace {

namespace execution = boost::asio::execution;

// What an executor's context saw: its outstanding work, and anything done to it after it was
// torn down.
struct WatchedContext {
    boost::asio::io_context context;  // only for what the waits register with their context
    std::atomic<bool> torn_down{false};
    std::atomic<int> touched_after_teardown{0};

    void touch() {
        if (torn_down) ++touched_after_teardown;
    }
};

// An executor that runs what it is given at once on a thread of its own, waits for it, and then
// tears its context down: a busy program whose handler ends everything before the submitter's
// call has returned.
class TearingDownExecutor {
public:
    TearingDownExecutor(WatchedContext* watched, bool tracked) noexcept : watched_(watched), tracked_(tracked) {
        if (tracked_) watched_->touch();
    }
    TearingDownExecutor(const TearingDownExecutor& other) noexcept : TearingDownExecutor(other.watched_, other.tracked_) {}
    TearingDownExecutor& operator=(const TearingDownExecutor&) = delete;
    ~TearingDownExecutor() {
        if (tracked_) watched_->touch();
    }

    boost::asio::execution_context& query(execution::context_t) const noexcept { return watched_->context; }
    static constexpr execution::blocking_t query(execution::blocking_t) noexcept { return execution::blocking.never; }
    execution::outstanding_work_t query(execution::outstanding_work_t) const noexcept {
        return tracked_ ? execution::outstanding_work_t(execution::outstanding_work.tracked)
                        : execution::outstanding_work_t(execution::outstanding_work.untracked);
    }
    TearingDownExecutor require(execution::blocking_t::never_t) const { return *this; }
    TearingDownExecutor prefer(execution::outstanding_work_t::tracked_t) const { return {watched_, true}; }
    TearingDownExecutor prefer(execution::outstanding_work_t::untracked_t) const { return {watched_, false}; }

    template <class Function>
    void execute(Function function) const {
        watched_->touch();
        std::thread([f = std::move(function)]() mutable { std::move(f)(); }).join();
        watched_->torn_down = true;
    }

    bool operator==(const TearingDownExecutor& other) const noexcept {
        return watched_ == other.watched_ && tracked_ == other.tracked_;
    }

private:
    WatchedContext* watched_;
    bool tracked_;
};

TEST(Waiter, TheCompleterLetsGoOfTheHandlersContextOnceTheHandlerIsSubmitted) {
    static_assert(execution::is_executor<TearingDownExecutor>::value);
    WatchedContext watched;
    auto [tx, rx] = watch<int>(0);
    std::atomic<int> ran{0};
    rx.async_changed(boost::asio::bind_executor(TearingDownExecutor(&watched, false),
                                                [&ran](boost::system::error_code ec) {
                                                    if (!ec) ++ran;
                                                }));
    EXPECT_TRUE(tx.send(1));
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(watched.touched_after_teardown, 0);
}

}  // namespace
}  // namespace vantrel::rt
