/*
 * Races a task's end against a timer, and join_within aborts the task when the timer wins.
 */
#include "runtime/join_within.h"

#include <boost/asio/deferred.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>

#include "runtime/select.h"

namespace vantrel::rt {

namespace asio = boost::asio;

asio::awaitable<bool> ended_within(const TaskHandle<void>* task, std::chrono::milliseconds limit) {
    asio::steady_timer time_limit(co_await asio::this_coro::executor);
    time_limit.expires_after(limit);
    // Deferred operations are only packaged here; nothing waits until they are started from
    // select.
    auto ended = task->async_join(asio::deferred);
    auto time_up = time_limit.async_wait(asio::deferred);
    auto r = co_await select(std::move(ended), std::move(time_up));
    // Slot 0 is the join, so an empty slot means the limit passed first.
    co_return static_cast<bool>(r.get<0>());
}

asio::awaitable<void> join_within(const TaskHandle<void>* task, std::chrono::milliseconds limit) {
    const bool ended = co_await ended_within(task, limit);
    if (!ended) {
        // Aborting does not replace the second join: the caller may rely on the task having ended
        // on return.
        task->abort();
        (void)co_await task->join();
    }
}

}  // namespace vantrel::rt
