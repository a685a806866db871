// Blocking work off the workers, the one way onto the blocking pool:
//
//   auto work = [path] { return read_whole_file(path); };  // named: see runtime.h about g++ 12
//   auto bytes = co_await rt::run_blocking(std::move(work));
//
// or, for work that nobody waits for and that reports its own outcome:
//
//   rt::run_blocking_detached(std::move(job), runtime.blocking_executor());
//
// `f` runs on the blocking pool (the process's, or the one given); the awaiting coroutine
// resumes on its own executor with f's result. `f` must not throw (return ErrorOr instead): an
// exception escaping it terminates the process, as it would escape a pool thread. Cancelling
// the awaiting coroutine ends its wait at once, as a cancelled wait; `f` cannot be
// interrupted, runs to its end, and its result is discarded.
#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "base/error.h"
#include "runtime/runtime.h"
#include "runtime/waiter.h"

namespace vantrel::rt {

namespace asio = boost::asio;

namespace detail {

struct VoidResult {};

template <class F>
using BlockingResult = std::invoke_result_t<F&>;

template <class F>
using BlockingPayload = std::conditional_t<std::is_void_v<BlockingResult<F>>, VoidResult, BlockingResult<F>>;

template <class R>
class BlockingState final : public WaitOwner {
public:
    using Signature = void(boost::system::error_code, std::optional<R>);

    template <class Handler>
    void park(Handler&& handler) {
        std::lock_guard lock(mutex_);
        waiter_.park(std::forward<Handler>(handler), shared_from_this());
    }

    void deliver(boost::system::error_code ec, std::optional<R> result) {
        if (auto entry = take_any()) std::move(entry->waiter).complete(ec, std::move(result));
    }

    void cancel_wait(std::uint64_t id) override {
        if (auto entry = take(id)) std::move(entry->waiter).complete(asio::error::operation_aborted, std::nullopt);
    }

    void drop_wait(std::uint64_t id) override { take(id); }

private:
    std::optional<typename WaitQueue<Signature>::Entry> take(std::uint64_t id) {
        std::lock_guard lock(mutex_);
        return waiter_.take(id);
    }
    std::optional<typename WaitQueue<Signature>::Entry> take_any() {
        std::lock_guard lock(mutex_);
        return waiter_.pop_front();
    }

    std::mutex mutex_;
    WaitQueue<Signature> waiter_;
};

// The job queued on the pool. If the pool drops it unrun, the wait ends without a result.
template <class F>
class BlockingJob {
public:
    using Payload = BlockingPayload<F>;

    BlockingJob(F f, std::shared_ptr<BlockingState<Payload>> state) : f_(std::move(f)), state_(std::move(state)) {}
    BlockingJob(BlockingJob&&) noexcept = default;
    BlockingJob& operator=(BlockingJob&&) = delete;

    ~BlockingJob() {
        if (state_) state_->deliver({}, std::nullopt);
    }

    void operator()() noexcept {
        auto state = std::move(state_);
        if constexpr (std::is_void_v<BlockingResult<F>>) {
            std::invoke(f_);
            state->deliver({}, VoidResult{});
        } else {
            state->deliver({}, std::invoke(f_));
        }
    }

private:
    F f_;
    std::shared_ptr<BlockingState<Payload>> state_;
};

template <class F>
struct BlockingInitiation {
    BlockingInitiation() = default;

    template <class Handler>
    void operator()(Handler&& handler, asio::any_io_executor pool, F f) const {
        auto state = std::make_shared<BlockingState<BlockingPayload<F>>>();
        state->park(std::forward<Handler>(handler));
        asio::post(pool, BlockingJob<F>(std::move(f), std::move(state)));
    }
};

// Runs `f` on `pool` (the blocking pool's executor); the completion handler gets f's result,
// operation_aborted when the wait was cancelled, or no result when the pool dropped the job.
template <class F, class CompletionToken>
    requires std::invocable<F&>
auto async_run_blocking(asio::any_io_executor pool, F f, CompletionToken&& token) {
    using Payload = BlockingPayload<F>;
    return asio::async_initiate<CompletionToken, void(boost::system::error_code, std::optional<Payload>)>(
        BlockingInitiation<F>{}, token, std::move(pool), std::move(f));
}

template <class R>
struct Joined {
    using type = ErrorOr<R>;
};
template <class T>
struct Joined<ErrorOr<T>> {
    using type = ErrorOr<T>;
};

}  // namespace detail

// The process's blocking pool, for code that is not handed a Runtime: set once at start-up to
// the runtime's blocking executor (a test may set a pool of its own).
void set_blocking_executor(asio::any_io_executor executor);
asio::any_io_executor blocking_executor();
// The process's blocking pool, or nothing when none was set or an empty executor was set.
std::optional<asio::any_io_executor> blocking_executor_if_set();

namespace detail {
// "Join error: {}": why a job on the blocking pool gave no result.
Error blocking_join_error(boost::system::error_code ec);
}  // namespace detail

// What run_blocking gives for `f`: f's result as ErrorOr (an ErrorOr result as it is), whose
// error is the join error ("Join error: job was dropped") when the pool dropped the job unrun.
// A cancelled wait ends the awaiting coroutine like any other cancelled wait of the runtime:
// a task that is aborted while it waits ends as cancelled.
template <class F>
using BlockingOutcome = typename detail::Joined<detail::BlockingResult<F>>::type;

template <class F>
    requires std::invocable<F&>
asio::awaitable<BlockingOutcome<F>> run_blocking(F f, asio::any_io_executor pool = blocking_executor()) {
    auto result = co_await detail::async_run_blocking(std::move(pool), std::move(f), asio::use_awaitable);
    if (!result) co_return make_error(detail::blocking_join_error({}));
    if constexpr (std::is_void_v<detail::BlockingResult<F>>)
        co_return BlockingOutcome<F>{};
    else
        co_return std::move(*result);
}

// Runs `f` on the blocking pool and waits for nothing: `f` answers whoever needs its outcome
// itself. A job that the pool drops unrun (the pool has stopped) is destroyed unrun. `f` must
// not throw, as for run_blocking.
template <class F>
    requires std::invocable<F&>
void run_blocking_detached(F f, asio::any_io_executor pool = blocking_executor()) {
    asio::post(pool, std::move(f));
}

}  // namespace vantrel::rt
