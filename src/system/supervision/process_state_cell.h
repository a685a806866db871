// The current state of one managed child, shared by its supervisor (the only writer)
// and its process manager. The lock is held only to read or replace the value.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "runtime/mutex.h"
#include "system/supervision/process_event.h"

namespace vantrel::system {

class ProcessStateCell {
public:
    boost::asio::awaitable<ProcessState> get() {
        auto guard = co_await mutex_.async_lock(boost::asio::use_awaitable);
        co_return state_;
    }

    boost::asio::awaitable<void> set(ProcessState state) {
        auto guard = co_await mutex_.async_lock(boost::asio::use_awaitable);
        state_ = std::move(state);
    }

private:
    rt::AsyncMutex mutex_;
    ProcessState state_{ProcessState::Starting{}};
};

}  // namespace vantrel::system
