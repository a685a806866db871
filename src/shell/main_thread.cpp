/*
 * Carries closures to the main loop as one-shot GLib sources: post moves the work to the heap,
 * run_posted runs it and drop_posted frees it. On the main thread, invoke and dispose skip the
 * queue.
 */
#include "shell/main_thread.h"

namespace vantrel::shell {
namespace {

gboolean run_posted(gpointer data) {
    (*static_cast<std::function<void()>*>(data))();
    return G_SOURCE_REMOVE;
}

void drop_posted(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

MainThread::MainThread() : context_(g_main_context_default()), owner_(std::this_thread::get_id()) {}

bool MainThread::invoke(std::function<void()> work) {
    if (is_current()) {
        if (stopped()) return false;
        work();
        return true;
    }
    return post(std::move(work), false);
}

bool MainThread::defer(std::function<void()> work) { return post(std::move(work), true); }

void MainThread::dispose(std::function<void()> work) {
    if (is_current()) {
        work();
        return;
    }
    post(std::move(work), false);
}

bool MainThread::post(std::function<void()> work, bool deferred) {
    std::lock_guard lock(mutex_);
    if (stopped_) return false;
    auto* heap = new std::function<void()>(std::move(work));
    GSource* source = deferred ? g_idle_source_new() : g_timeout_source_new(0);
    // Idle sources start at a lower priority; raising them keeps deferred work from waiting behind
    // everything at default priority.
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, run_posted, heap, drop_posted);
    g_source_attach(source, context_);
    g_source_unref(source);
    return true;
}

void MainThread::stop_and_drain() {
    {
        std::lock_guard lock(mutex_);
        // post attaches under the same lock, so work is either attached before the drain or
        // refused, including what drained work tries to post.
        stopped_ = true;
    }
    // Bounded: WebKit may keep sources of its own ready.
    for (int round = 0; round < 10000 && g_main_context_pending(context_); ++round) {
        // FALSE keeps the iteration from blocking when nothing is ready.
        g_main_context_iteration(context_, FALSE);
    }
}

bool MainThread::stopped() const {
    std::lock_guard lock(mutex_);
    return stopped_;
}

}  // namespace vantrel::shell
