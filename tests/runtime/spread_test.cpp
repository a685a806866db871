// Items shared out over the blocking pool: each is done once, all before the call returns,
// whether the pool helps, is busy, never runs, or is not there at all.
#include "runtime/spread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <gtest/gtest.h>

#include "runtime/blocking.h"
#include "runtime/runtime.h"

namespace vantrel::rt {
namespace {

// Runs 1000 items; true when each ran exactly once. The threads that ran them go to `threads`.
bool each_once(std::set<std::thread::id>* threads = nullptr) {
    std::vector<std::atomic<int>> runs(1000);
    std::mutex mutex;
    spread_over_blocking_pool(runs.size(), [&](std::size_t i) {
        runs[i].fetch_add(1);
        if (threads) {
            std::lock_guard lock(mutex);
            threads->insert(std::this_thread::get_id());
        }
        // Long enough that helpers get items too.
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    });
    for (const auto& count : runs)
        if (count.load() != 1) return false;
    return true;
}

TEST(SpreadOverBlockingPool, HelpersOfThePoolTakeItemsBesideTheCaller) {
    if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "no helper on one processor";
    Runtime runtime(1, 4);
    set_blocking_executor(runtime.blocking_executor());
    EXPECT_TRUE(each_once());
    // An item that waits until an item runs on another thread ends only because a helper came.
    std::mutex mutex;
    std::condition_variable arrived;
    std::set<std::thread::id> threads;
    spread_over_blocking_pool(100, [&](std::size_t) {
        std::unique_lock lock(mutex);
        threads.insert(std::this_thread::get_id());
        arrived.notify_all();
        arrived.wait_for(lock, std::chrono::seconds(60), [&] { return threads.size() > 1; });
    });
    EXPECT_GT(threads.size(), 1u);
    set_blocking_executor({});
}

TEST(SpreadOverBlockingPool, WithoutAPoolTheCallerDoesItAll) {
    set_blocking_executor({});
    std::set<std::thread::id> threads;
    EXPECT_TRUE(each_once(&threads));
    EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()});
}

TEST(SpreadOverBlockingPool, APoolThatNeverRunsItsJobsDoesNotHoldTheCaller) {
    boost::asio::io_context never_run;
    set_blocking_executor(never_run.get_executor());
    std::set<std::thread::id> threads;
    EXPECT_TRUE(each_once(&threads));
    EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()});
    set_blocking_executor({});
    // The helpers queued there find nothing left when they finally run.
    never_run.run();
}

TEST(SpreadOverBlockingPool, NoItemsIsNoWork) {
    bool ran = false;
    spread_over_blocking_pool(0, [&](std::size_t) { ran = true; });
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace vantrel::rt
