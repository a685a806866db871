// The process's asynchronous runtime: N worker threads, each running an io_context of its
// own, and a separate pool for blocking work (files, keychain, pty, archives). New work is
// spread over the workers in turn; everything a task (or a connection) starts on its own
// executor stays on that thread, so handing work between its coroutines never wakes another
// thread. Tasks on different workers meet through the channels, which are thread-safe.
//
//   auto workers = Runtime::worker_count_from_env("TOV_WORKER_THREADS");
//   if (!workers) { report(workers.error()); return 2; }
//   Runtime runtime(*workers);
//   return runtime.block_on(run_program(runtime));
//
// Coroutines here follow C++ Core Guidelines CP.51-53: no capturing lambda is a
// coroutine, coroutines take their parameters by value (or by pointer to something
// that outlives them), and no std::mutex is held across a co_await.
//
// g++ 12 destroys twice an aggregate or a lambda object that is created as a
// temporary inside a co_await expression (`co_await f(Event{...})`,
// `co_await run_blocking([s = std::string()] { ... })`). Name such objects
// first and move them in:
//
//   auto work = [path] { return read_whole_file(path); };
//   auto bytes = co_await run_blocking(std::move(work));
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string_view>
#include <type_traits>
#include <optional>
#include <thread>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/bind_executor.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/thread_pool.hpp>

#include "base/error.h"
#include "runtime/task.h"

namespace vantrel::rt {

namespace asio = boost::asio;

class Runtime {
public:
    // Threads of the blocking pool when the caller does not say.
    static std::size_t default_blocking_threads();

    explicit Runtime(std::size_t worker_threads, std::size_t blocking_threads = default_blocking_threads());
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;
    ~Runtime();

    // The worker count from the environment variable `var`: when unset, the number of
    // hardware threads (at least 1); when set, it must be a positive whole number.
    static ErrorOr<std::size_t> worker_count_from_env(const char* var);

    [[nodiscard]] std::size_t worker_count() const noexcept { return worker_count_; }

    // The executor of the next worker, in turn. Valid until shutdown().
    [[nodiscard]] asio::io_context::executor_type executor();
    // The executor of the blocking pool. Valid until shutdown().
    [[nodiscard]] asio::thread_pool::executor_type blocking_executor();

    // Runs `main` to completion on the workers while the calling thread waits, and
    // returns its value. Call it from outside the runtime. An exception escaping
    // `main`, or a shutdown while it runs, is a programming error: it is reported on
    // stderr and the process aborts (no exception crosses into the waiting thread).
    template <class T>
    T block_on(asio::awaitable<T> main);

    // Stops the workers and the blocking pool and joins them; tasks still running are
    // dropped (their coroutine frames are destroyed). Blocking functions already
    // running are waited for. Idempotent. Called from a worker thread, it only stops
    // the workers; the joining and dropping happen at the next shutdown() from
    // outside or in the destructor.
    void shutdown();
    // The same, but waits at most `blocking_limit` for blocking functions that are still
    // running. False when some still ran then: they are left to finish on their threads, and
    // everything they may still touch (the pool, the workers' io_contexts) is kept for the
    // rest of the process, which should end at once, without exit handlers (std::_Exit).
    // Called from a worker thread it behaves like shutdown() and gives true.
    [[nodiscard]] bool shutdown(std::chrono::milliseconds blocking_limit);

private:
    struct BlockOnWait;
    static void run_worker(asio::io_context& io);
    void wait_for(BlockOnWait& wait);
    [[noreturn]] static void die(std::string_view what);
    bool shutdown_within(std::optional<std::chrono::milliseconds> blocking_limit);
    // Joins the blocking pool, waiting at most `limit` when one is given; false when it ran out.
    bool join_blocking_pool(std::optional<std::chrono::milliseconds> limit);
    // Keeps the pool and the workers' io_contexts alive until the process ends.
    void abandon_threads();
    void check_usable(std::string_view operation);
    void check_can_block();

    struct Worker {
        asio::io_context io{1};
        std::optional<asio::executor_work_guard<asio::io_context::executor_type>> keep_running{
            io.get_executor()};
        std::thread thread;
    };

    std::size_t worker_count_;
    std::vector<std::unique_ptr<Worker>> workers_;
    std::atomic<std::size_t> next_worker_{0};
    std::unique_ptr<asio::thread_pool> blocking_;
    bool running_ = false;
    std::mutex shutdown_mutex_;
};

// Completion of block_on's task, handed from a worker thread to the waiting thread.
struct Runtime::BlockOnWait {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::optional<TaskFailure> failure;
};

template <class T>
T Runtime::block_on(asio::awaitable<T> main) {
    check_can_block();
    auto task = spawn(executor(), std::move(main));
    auto wait = std::make_shared<BlockOnWait>();
    std::optional<TaskResult<T>> result;
    // The join's handler runs on a worker; if it is dropped (the runtime shut down),
    // its destructor still wakes us.
    struct Deliver {
        std::shared_ptr<BlockOnWait> wait;
        std::optional<TaskResult<T>>* out;
        bool delivered = false;
        Deliver(std::shared_ptr<BlockOnWait> w, std::optional<TaskResult<T>>* o) : wait(std::move(w)), out(o) {}
        Deliver(Deliver&& other) noexcept
            : wait(std::move(other.wait)), out(other.out), delivered(other.delivered) {}
        void operator()(boost::system::error_code, TaskResult<T> r) {
            std::lock_guard lock(wait->mutex);
            *out = std::move(r);
            delivered = true;
            wait->finished = true;
            wait->done.notify_all();
        }
        ~Deliver() {
            if (!wait || delivered) return;
            std::lock_guard lock(wait->mutex);
            wait->finished = true;
            wait->done.notify_all();
        }
    };
    task.async_join(asio::bind_executor(executor(), Deliver(wait, &result)));
    wait_for(*wait);
    if (!result) die("the runtime shut down while block_on was waiting");
    if (!*result) die("block_on: " + result->error().description);
    if constexpr (!std::is_void_v<T>) return std::move(**result);
}

}  // namespace vantrel::rt
