#include "runtime/spread.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <boost/asio/post.hpp>

#include "runtime/blocking.h"

namespace vantrel::rt {

namespace {

// What the caller and its helpers share. A helper that starts after every item has been
// taken does nothing, so it never touches the caller's `work`, which may be gone by then.
struct SharedItems {
    std::size_t count = 0;
    const std::function<void(std::size_t)>* work = nullptr;
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::condition_variable all_done;
    std::size_t done = 0;  // under `mutex`

    void take_items() {
        std::size_t finished = 0;
        for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count; ++finished) (*work)(i);
        if (finished == 0) return;
        std::lock_guard lock(mutex);
        done += finished;
        if (done == count) all_done.notify_all();
    }
};

}  // namespace

void spread_over_blocking_pool(std::size_t count, const std::function<void(std::size_t)>& work,
                               std::size_t max_helpers) {
    if (count == 0) return;
    auto shared = std::make_shared<SharedItems>();
    shared->count = count;
    shared->work = &work;
    const std::size_t processors = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t helpers = std::min({max_helpers, processors - 1, count - 1});
    if (helpers > 0) {
        if (const auto pool = blocking_executor_if_set()) {
            for (std::size_t h = 0; h < helpers; ++h) boost::asio::post(*pool, [shared] { shared->take_items(); });
        }
    }
    shared->take_items();
    std::unique_lock lock(shared->mutex);
    shared->all_done.wait(lock, [&] { return shared->done == count; });
}

}  // namespace vantrel::rt
