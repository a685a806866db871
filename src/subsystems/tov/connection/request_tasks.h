// The request tasks of one socket connection that are still running. A task holds its entry
// from before it starts until it ends, however it ends, so the entries are exactly the running
// requests, and closing the connection can abort them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

#include <boost/asio/awaitable.hpp>

#include "runtime/task.h"

namespace vantrel::tov {

class RequestTasks : public std::enable_shared_from_this<RequestTasks> {
public:
    // Runs `body` on `strand` as a task of the connection. Once the connection has closed
    // (abort_all), nothing new starts, and a task that starts meanwhile is aborted at once.
    void spawn(const rt::Strand& strand, boost::asio::awaitable<void> body);
    // Aborts every running task and closes the connection's list to new ones.
    void abort_all();
    // How many tasks are running.
    [[nodiscard]] std::size_t size() const;

    // A task's hold on its entry: gives the entry up when the task's frame goes away.
    class Hold {
    public:
        Hold(std::shared_ptr<RequestTasks> tasks, std::uint64_t id) : tasks_(std::move(tasks)), id_(id) {}
        Hold(Hold&& other) noexcept : tasks_(std::move(other.tasks_)), id_(other.id_) {}
        Hold& operator=(Hold&&) = delete;
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        ~Hold() {
            if (tasks_) tasks_->ended(id_);
        }

    private:
        std::shared_ptr<RequestTasks> tasks_;
        std::uint64_t id_;
    };

private:
    void ended(std::uint64_t id);

    mutable std::mutex mutex_;
    bool closed_ = false;
    std::uint64_t next_id_ = 0;
    // A task's entry exists before its handle does: a request that needs no suspension can end
    // while it is being spawned, before its handle is stored.
    std::unordered_map<std::uint64_t, rt::TaskHandle<void>> running_;
};

using RequestTasksPtr = std::shared_ptr<RequestTasks>;

}  // namespace vantrel::tov
