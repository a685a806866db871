/*
 * Runs worker threads that each drive an io_context of their own, next to a thread pool for
 * blocking jobs. Executors are handed out round robin until shutdown stops everything, joins the
 * workers, then joins the pool, with or without a limit. An empty workers_ is the mark of a
 * runtime that was shut down; using one after that aborts the process.
 */
#include "runtime/runtime.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <system_error>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

namespace vantrel::rt {

std::size_t Runtime::default_blocking_threads() {
    // hardware_concurrency() may return 0 when the count is unknown; the floor covers that too, so
    // 2 cores give 4 threads and 16 give 16.
    return std::max<std::size_t>(4, std::thread::hardware_concurrency());
}

Runtime::Runtime(std::size_t worker_threads, std::size_t blocking_threads)
    : worker_count_(std::max<std::size_t>(1, worker_threads)) {
    blocking_ = std::make_unique<asio::thread_pool>(std::max<std::size_t>(1, blocking_threads));
    workers_.reserve(worker_count_);
    for (std::size_t i = 0; i < worker_count_; ++i) {
        auto worker = std::make_unique<Worker>();
        // The thread keeps a pointer to io, which stays valid when the Worker's unique_ptr moves
        // into the vector, since the Worker itself does not move.
        worker->thread = std::thread([io = &worker->io] { run_worker(*io); });
        workers_.push_back(std::move(worker));
    }
    running_ = true;
}

Runtime::~Runtime() { shutdown(); }

// An unset variable means the hardware's thread count, at least 1. A set one must be all digits
// and above zero: "8" gives 8, while "", "0", "+4", "4x" and a number too big for size_t are
// errors.
ErrorOr<std::size_t> Runtime::worker_count_from_env(const char* var) {
    const char* text = std::getenv(var);
    if (text == nullptr) return std::max(1u, std::thread::hardware_concurrency());
    std::string_view value(text);
    std::size_t count = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), count);
    bool digits_only = !value.empty() && std::all_of(value.begin(), value.end(),
                                                     [](char c) { return c >= '0' && c <= '9'; });
    if (!digits_only || ec != std::errc() || end != value.data() + value.size() || count == 0) {
        return make_error(fmt::format("{} must be a positive integer, got `{}`", var, value));
    }
    return count;
}

asio::io_context::executor_type Runtime::executor() {
    check_usable("executor");
    // Counter values 0, 1, 2, 3 pick workers 0, 1, 2, 0 out of three. The check above also keeps
    // the modulo from dividing by zero.
    auto index = next_worker_.fetch_add(1, std::memory_order_relaxed) % workers_.size();
    return workers_[index]->io.get_executor();
}

asio::thread_pool::executor_type Runtime::blocking_executor() {
    check_usable("blocking_executor");
    return blocking_->get_executor();
}

void Runtime::run_worker(asio::io_context& io) {
    // An exception leaves run() but does not stop the io_context, so calling it again resumes with
    // the next handler. Without the catch, one throwing handler would terminate the process.
    for (;;) {
        try {
            io.run();
            return;
        } catch (const std::exception& e) {
            spdlog::error("a completion handler threw on a runtime worker: {}", e.what());
        } catch (...) {
            spdlog::error("a completion handler threw on a runtime worker");
        }
    }
}

void Runtime::shutdown() { (void)shutdown_within(std::nullopt); }

bool Runtime::shutdown(std::chrono::milliseconds blocking_limit) { return shutdown_within(blocking_limit); }

bool Runtime::shutdown_within(std::optional<std::chrono::milliseconds> blocking_limit) {
    std::lock_guard lock(shutdown_mutex_);
    // A repeated call ends here with true, even if an earlier one gave up on the pool and returned
    // false.
    if (workers_.empty()) return true;
    running_ = false;
    for (auto& worker : workers_) {
        worker->keep_running.reset();
        // stop() makes run() return without working off the queue; handlers left over are
        // destroyed with the io_context.
        worker->io.stop();
    }
    blocking_->stop();
    // A thread cannot join itself, so a call from a worker only stops things. workers_ stays
    // filled, which lets a later call from outside go through the joins.
    auto self = std::this_thread::get_id();
    if (std::any_of(workers_.begin(), workers_.end(), [self](auto& w) { return w->thread.get_id() == self; })) {
        return true;  // Asked by a task: the owner finishes the job.
    }
    for (auto& worker : workers_) worker->thread.join();
    if (!join_blocking_pool(blocking_limit)) {
        abandon_threads();
        return false;
    }
    // Queued blocking jobs hold handlers that track work on the io_contexts: destroy
    // them first, then the io_contexts with every task they still hold.
    blocking_.reset();
    workers_.clear();
    return true;
}

bool Runtime::join_blocking_pool(std::optional<std::chrono::milliseconds> limit) {
    if (!limit) {
        blocking_->join();
        return true;
    }
    struct Joined {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
    };
    // Shared with the joiner, which may outlive this call when the limit passes.
    auto joined = std::make_shared<Joined>();
    // The pool is only borrowed here, so after a timeout it must stay alive until the joiner is
    // done; abandon_threads() sees to that.
    std::thread joiner([pool = blocking_.get(), joined] {
        pool->join();
        std::lock_guard lock(joined->mutex);
        joined->finished = true;
        joined->done.notify_all();
    });
    std::unique_lock lock(joined->mutex);
    // The predicate also covers a joiner that finished before this wait began.
    if (joined->done.wait_for(lock, *limit, [&] { return joined->finished; })) {
        lock.unlock();
        joiner.join();
        return true;
    }
    // The joiner still ends once the last job has: it owns nothing that goes away.
    joiner.detach();
    return false;
}

void Runtime::abandon_threads() {
    struct Abandoned {
        std::unique_ptr<asio::thread_pool> pool;
        std::vector<std::unique_ptr<Worker>> workers;
    };
    // Never freed, and reachable for as long as the process runs.
    static std::mutex mutex;
    static auto* abandoned = new std::vector<Abandoned>();
    std::lock_guard lock(mutex);
    // Jobs still running use the pool and may complete into the io_contexts, so both are kept
    // together.
    abandoned->push_back(Abandoned{std::move(blocking_), std::move(workers_)});
    workers_.clear();
}

void Runtime::wait_for(BlockOnWait& wait) {
    std::unique_lock lock(wait.mutex);
    // Returns at once if `finished` was set before the wait began, so an early notification is not
    // lost.
    wait.done.wait(lock, [&] { return wait.finished; });
}

void Runtime::check_usable(std::string_view operation) {
    if (workers_.empty()) die(fmt::format("{} called on a runtime that was shut down", operation));
}

void Runtime::check_can_block() {
    check_usable("block_on");
    // Reached while workers_ is still filled but a shutdown has begun, for instance one asked for
    // by a task.
    if (!running_) die("block_on called on a runtime that is shutting down");
    // Blocking a worker would stall its io_context, and with it perhaps the very work being waited
    // for.
    for (auto& worker : workers_)
        if (worker->io.get_executor().running_in_this_thread()) die("block_on called from a runtime worker thread");
}

void Runtime::die(std::string_view what) {
    // A string_view need not end in a null character, so the length is passed as the precision.
    std::fprintf(stderr, "vantrel runtime: %.*s\n", static_cast<int>(what.size()), what.data());
    std::fflush(stderr);
    std::abort();
}

}  // namespace vantrel::rt
