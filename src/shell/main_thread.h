// The hand-over to the GTK main loop, the one way work reaches it. Every GTK and WebKit object
// lives on the main thread; other threads post work here, and the end of the loop drains what
// was posted. Nothing ever waits for the main loop on the main loop.
#pragma once

#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include <glib.h>

#include "base/error.h"
#include "shell/shell_texts.h"

namespace vantrel::shell {

class MainThread {
public:
    // Binds to the default main context and the calling thread.
    MainThread();

    [[nodiscard]] bool is_current() const { return std::this_thread::get_id() == owner_; }

    // Runs `work` at once on the main thread, else posts it. False once the loop has ended.
    bool invoke(std::function<void()> work);
    // Always from the loop, later, also on the main thread. False once the loop has ended.
    bool defer(std::function<void()> work);

    // The value of `work`, run on the main thread; another thread waits for it.
    template <class T>
    ErrorOr<T> call(std::function<ErrorOr<T>()> work) {
        if (is_current()) return work();
        auto promise = std::make_shared<std::promise<ErrorOr<T>>>();
        auto future = promise->get_future();
        auto run = [promise, work = std::move(work)] { promise->set_value(work()); };
        if (!invoke(std::move(run))) return make_error(std::string(texts::loop_ended));
        return future.get();
    }

    // Lets go of what belongs to the main thread: at once there (also after the loop has
    // ended), else posted. Once the loop has ended, work from other threads is dropped: what it
    // would let go of is left to the end of the process.
    void dispose(std::function<void()> work);

    // After the loop: no more posts; runs what was posted before.
    void stop_and_drain();
    [[nodiscard]] bool stopped() const;

private:
    bool post(std::function<void()> work, bool deferred);

    GMainContext* context_;
    std::thread::id owner_;
    mutable std::mutex mutex_;
    bool stopped_ = false;
};

}  // namespace vantrel::shell
