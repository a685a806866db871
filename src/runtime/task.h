// Tasks: coroutines spawned onto an executor, each on its own strand, with a handle
// to abort or join them.
//
//   auto handle = rt::spawn(executor, serve(connection));
//   ...
//   handle.abort();                        // cancelled at its next suspension
//   rt::TaskResult<void> r = co_await handle.join();
//
// Exceptions thrown inside a task never escape it: the task ends as `panicked`.
// Dropping a handle detaches the task; it keeps running.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/system/system_error.hpp>

#include "runtime/waiter.h"

namespace vantrel::rt {

namespace asio = boost::asio;

// A fresh identifier of a task or of a job on the blocking pool, unique in the process (the
// first is 1): failure texts name the task by it.
inline std::uint64_t next_task_id() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

// Why a task or a blocking job did not complete, in the runtime's words.
struct TaskFailure {
    enum class Kind { cancelled, panicked };
    Kind kind;
    std::uint64_t id = 0;  // the task's identifier
    // "task {id} was cancelled", "task {id} panicked", or "task {id} panicked with message
    // {what() of the exception}".
    std::string description;

    static TaskFailure cancelled(std::uint64_t id) {
        return {Kind::cancelled, id, "task " + std::to_string(id) + " was cancelled"};
    }
    // A failure that carries no message (a thrown value that is no std::exception).
    static TaskFailure panicked(std::uint64_t id) {
        return {Kind::panicked, id, "task " + std::to_string(id) + " panicked"};
    }
    static TaskFailure panicked(std::uint64_t id, std::string_view message) {
        return {Kind::panicked, id, "task " + std::to_string(id) + " panicked with message " + std::string(message)};
    }
    // The failure of what `error` holds: an exception's what() is its message.
    static TaskFailure of_exception(std::uint64_t id, const std::exception_ptr& error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            return panicked(id, e.what());
        } catch (...) {
            return panicked(id);
        }
    }
};

template <class T>
using TaskResult = std::expected<T, TaskFailure>;

namespace detail {

template <class T>
class TaskState final : public WaitOwner {
public:
    using Result = TaskResult<T>;
    using JoinSignature = void(boost::system::error_code, Result);
    using Strand = asio::strand<asio::any_io_executor>;

    explicit TaskState(Strand strand) : strand_(std::move(strand)) {}

    [[nodiscard]] std::uint64_t id() const { return id_; }

    asio::cancellation_slot cancellation_slot() { return signal_.slot(); }

    // Records how the task ended; the first outcome wins. Runs on the task's strand
    // (or while its execution context destroys the dropped task).
    void finish(Result result) {
        std::deque<typename WaitQueue<JoinSignature>::Entry> joiners;
        std::optional<Strand> strand;
        {
            std::lock_guard lock(mutex_);
            if (result_) return;
            result_ = std::move(result);
            joiners = joiners_.take_all();
            strand = std::move(strand_);
            strand_.reset();
        }
        for (auto& joiner : joiners) std::move(joiner.waiter).complete({}, copy_result());
    }

    [[nodiscard]] bool finished() {
        std::lock_guard lock(mutex_);
        return result_.has_value();
    }

    [[nodiscard]] bool cancellation_delivered() {
        std::lock_guard lock(mutex_);
        return cancellation_delivered_;
    }

    void request_abort() {
        std::optional<Strand> strand;
        {
            std::lock_guard lock(mutex_);
            if (result_ || abort_requested_) return;
            abort_requested_ = true;
            strand = strand_;
        }
        asio::post(*strand, [self = std::static_pointer_cast<TaskState>(shared_from_this())] {
            self->deliver_abort();
        });
    }

    template <class Handler>
    void start_join(Handler&& handler) {
        {
            std::lock_guard lock(mutex_);
            if (!result_) {
                joiners_.park(std::forward<Handler>(handler), shared_from_this());
                return;
            }
        }
        post_completion(std::forward<Handler>(handler), boost::system::error_code{}, copy_result());
    }

    void cancel_wait(std::uint64_t id) override {
        auto joiner = take_joiner(id);
        if (joiner) {
            std::move(joiner->waiter).complete(asio::error::operation_aborted,
                                               Result(std::unexpect, TaskFailure::cancelled(id_)));
        }
    }

    void drop_wait(std::uint64_t id) override { take_joiner(id); }

private:
    // On the strand, so it cannot race with the task's own completion.
    void deliver_abort() {
        {
            std::lock_guard lock(mutex_);
            if (result_) return;
            cancellation_delivered_ = true;
        }
        signal_.emit(asio::cancellation_type::terminal);
    }

    std::optional<typename WaitQueue<JoinSignature>::Entry> take_joiner(std::uint64_t id) {
        std::lock_guard lock(mutex_);
        return joiners_.take(id);
    }

    Result copy_result() {
        std::lock_guard lock(mutex_);
        return *result_;
    }

    const std::uint64_t id_ = next_task_id();
    std::mutex mutex_;
    std::optional<Result> result_;
    bool abort_requested_ = false;
    bool cancellation_delivered_ = false;
    std::optional<Strand> strand_;  // Released once finished, so no handle keeps it alive.
    WaitQueue<JoinSignature> joiners_;
    asio::cancellation_signal signal_;  // Emitted on the strand only.
};

// Marks a task cancelled when its frame is destroyed before it finished (its
// execution context dropped it).
template <class T>
class FinishOnDrop {
public:
    explicit FinishOnDrop(std::shared_ptr<TaskState<T>> state) : state_(std::move(state)) {}
    FinishOnDrop(const FinishOnDrop&) = delete;
    FinishOnDrop& operator=(const FinishOnDrop&) = delete;
    ~FinishOnDrop() { state_->finish(TaskResult<T>(std::unexpect, TaskFailure::cancelled(state_->id()))); }

private:
    std::shared_ptr<TaskState<T>> state_;
};

inline TaskFailure failure_of(std::uint64_t id, const std::exception_ptr& error, bool cancellation_delivered) {
    if (cancellation_delivered) return TaskFailure::cancelled(id);
    return TaskFailure::of_exception(id, error);
}

template <class T>
asio::awaitable<void> run_task(asio::awaitable<T> body, std::shared_ptr<TaskState<T>> state) {
    FinishOnDrop<T> on_drop(state);
    std::exception_ptr error;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(body);
            state->finish(TaskResult<T>());
        } else {
            state->finish(TaskResult<T>(co_await std::move(body)));
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        auto failure = failure_of(state->id(), error, state->cancellation_delivered());
        state->finish(TaskResult<T>(std::unexpect, std::move(failure)));
    }
}

// The completion of a spawned coroutine. It exposes the task's cancellation slot and
// keeps the task's state (which owns the signal behind that slot) alive until the
// coroutine machinery is done with it: co_spawn still reads the cancellation state
// after the task's body has finished. It deliberately has no associated executor,
// so co_spawn forwards cancellation without storing an executor (a strand) in the
// signal, which could outlive the execution context.
template <class T>
class SpawnCompletion {
public:
    using cancellation_slot_type = asio::cancellation_slot;

    explicit SpawnCompletion(std::shared_ptr<TaskState<T>> state) : state_(std::move(state)) {}

    cancellation_slot_type get_cancellation_slot() const noexcept { return state_->cancellation_slot(); }

    // run_task reports the outcome itself and lets no exception out.
    void operator()(std::exception_ptr) const noexcept {}

private:
    std::shared_ptr<TaskState<T>> state_;
};

template <class T>
struct JoinInitiation {
    explicit JoinInitiation(std::shared_ptr<TaskState<T>> s) : state(std::move(s)) {}
    std::shared_ptr<TaskState<T>> state;

    template <class Handler>
    void operator()(Handler&& handler) const {
        state->start_join(std::forward<Handler>(handler));
    }
};

template <class T>
asio::awaitable<TaskResult<T>> join_task(std::shared_ptr<TaskState<T>> state) {
    // use_awaitable turns operation_aborted (the joining coroutine was cancelled) into an exception.
    co_return co_await asio::async_initiate<const asio::use_awaitable_t<>&,
                                            typename TaskState<T>::JoinSignature>(
        JoinInitiation<T>{std::move(state)}, asio::use_awaitable);
}

}  // namespace detail

template <class T>
class TaskHandle {
public:
    TaskHandle() = default;
    explicit TaskHandle(std::shared_ptr<detail::TaskState<T>> state) : state_(std::move(state)) {}

    TaskHandle(TaskHandle&&) noexcept = default;
    TaskHandle& operator=(TaskHandle&&) noexcept = default;
    TaskHandle(const TaskHandle&) = delete;
    TaskHandle& operator=(const TaskHandle&) = delete;

    // Dropping the handle detaches the task.
    ~TaskHandle() = default;

    [[nodiscard]] bool valid() const noexcept { return state_ != nullptr; }

    // Thread-safe and returns at once. The task is cancelled at its next suspension
    // (a terminal cancellation of the coroutine, emitted on its strand). Aborting a
    // finished task does nothing.
    void abort() const {
        if (state_) state_->request_abort();
    }

    [[nodiscard]] bool finished() const { return state_ && state_->finished(); }

    // The task's identifier, as its failure texts give it; 0 for an empty handle.
    [[nodiscard]] std::uint64_t id() const { return state_ ? state_->id() : 0; }

    // Waits for the task to end. Any number of joins, before or after the end.
    // Cancelling the join (not the task) completes it with operation_aborted.
    template <class CompletionToken>
    auto async_join(CompletionToken&& token) const {
        return asio::async_initiate<CompletionToken, typename detail::TaskState<T>::JoinSignature>(
            detail::JoinInitiation<T>{state_}, token);
    }

    // The task's outcome; throws operation_aborted when the joining coroutine is cancelled.
    asio::awaitable<TaskResult<T>> join() const { return detail::join_task(state_); }

private:
    std::shared_ptr<detail::TaskState<T>> state_;
};

using Strand = asio::strand<asio::any_io_executor>;

// Runs `body` on `strand` itself, together with the other tasks of that strand: the tasks of
// one connection share its strand, so handing work between them never leaves the thread.
template <class T>
TaskHandle<T> spawn_on(Strand strand, asio::awaitable<T> body) {
    auto state = std::make_shared<detail::TaskState<T>>(strand);
    asio::co_spawn(strand, detail::run_task(std::move(body), state),
                   detail::SpawnCompletion<T>(state));
    return TaskHandle<T>(std::move(state));
}

// Runs `body` on its own strand over `executor`.
template <class T>
TaskHandle<T> spawn(const asio::any_io_executor& executor, asio::awaitable<T> body) {
    return spawn_on(asio::make_strand(executor), std::move(body));
}

// The strand an executor stands for, when it is one of ours (for example a socket's executor
// made by make_strand over an any_io_executor); else a new strand over it.
inline Strand strand_of(const asio::any_io_executor& executor) {
    if (const auto* strand = executor.target<Strand>()) return *strand;
    return asio::make_strand(executor);
}

}  // namespace vantrel::rt
