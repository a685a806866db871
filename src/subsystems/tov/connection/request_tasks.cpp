#include "subsystems/tov/connection/request_tasks.h"

#include <utility>

namespace vantrel::tov {

namespace {

// The task's body, with the hold in the frame so that it is given up however the body ends:
// returned, failed, or cancelled.
boost::asio::awaitable<void> holding(boost::asio::awaitable<void> body, RequestTasks::Hold hold) {
    co_await std::move(body);
}

}  // namespace

void RequestTasks::spawn(const rt::Strand& strand, boost::asio::awaitable<void> body) {
    std::uint64_t id = 0;
    {
        std::lock_guard lock(mutex_);
        if (closed_) return;
        id = next_id_++;
        running_.emplace(id, rt::TaskHandle<void>());
    }
    auto task = rt::spawn_on(strand, holding(std::move(body), Hold(shared_from_this(), id)));
    std::unique_lock lock(mutex_);
    if (closed_) {
        lock.unlock();
        task.abort();
        return;
    }
    // No entry: the task has ended already, and its handle is dropped.
    if (auto it = running_.find(id); it != running_.end()) it->second = std::move(task);
}

void RequestTasks::abort_all() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    for (auto& [id, task] : running_) task.abort();
}

std::size_t RequestTasks::size() const {
    std::lock_guard lock(mutex_);
    return running_.size();
}

void RequestTasks::ended(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    running_.erase(id);
}

}  // namespace vantrel::tov
