// Waiting a bounded time for a task to end by itself, then ending it.
#pragma once

#include <chrono>

#include <boost/asio/awaitable.hpp>

#include "runtime/task.h"

namespace vantrel::rt {

// Joins `task`; when it has not ended within `limit`, aborts it and waits until it has.
// `task` must outlive the wait.
boost::asio::awaitable<void> join_within(const TaskHandle<void>* task, std::chrono::milliseconds limit);

// Whether `task` ends within `limit`; it is left as it is either way.
boost::asio::awaitable<bool> ended_within(const TaskHandle<void>* task, std::chrono::milliseconds limit);

}  // namespace vantrel::rt
