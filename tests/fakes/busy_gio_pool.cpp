/*
 * Fills GIO's pool with tasks that block, and counts tasks in and out so that the destructor can
 * tell when none still uses the object. The constructor queues ten holders, which sleep on
 * changed_ until released_ is set, either by a task queued behind them or by the destructor. One
 * mutex guards the flag and both counts.
 */
#include "fakes/busy_gio_pool.h"

#include <gio/gio.h>

namespace vantrel::fakes {

namespace {

// The tasks GIO's pool runs at once before it grows.
constexpr int kPoolThreads = 10;

}  // namespace

BusyGioPool::BusyGioPool() {
    for (int i = 0; i < kPoolThreads; ++i) run_in_pool([](BusyGioPool& pool) { pool.hold(); });
}

BusyGioPool::~BusyGioPool() {
    release();
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return ended_ == started_; });
}

void BusyGioPool::release_after_the_waiting_tasks() {
    run_in_pool([](BusyGioPool& pool) { pool.release(); });
}

void BusyGioPool::run_in_pool(void (*work)(BusyGioPool&)) {
    {
        // Counted before the task is queued, so the destructor cannot find the counts equal while
        // a task is still to run.
        std::lock_guard lock(mutex_);
        ++started_;
    }
    struct Job {
        BusyGioPool* pool;
        void (*work)(BusyGioPool&);
    };
    // Pushed: the task's end is reported to the default main context, not wherever the caller is.
    g_main_context_push_thread_default(nullptr);
    GTask* task = g_task_new(nullptr, nullptr, nullptr, nullptr);
    g_main_context_pop_thread_default(nullptr);
    g_task_set_task_data(task, new Job{this, work}, [](gpointer job) { delete static_cast<Job*>(job); });
    g_task_run_in_thread(task, [](GTask*, gpointer, gpointer data, GCancellable*) {
        const auto& job = *static_cast<Job*>(data);
        job.work(*job.pool);
        // Notifying under the lock keeps the destructor from returning, and changed_ from being
        // destroyed, during the notify_all call.
        std::lock_guard lock(job.pool->mutex_);
        ++job.pool->ended_;
        job.pool->changed_.notify_all();
    });
    g_object_unref(task);
}

void BusyGioPool::hold() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return released_; });
}

void BusyGioPool::release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
}

}  // namespace vantrel::fakes
