// Shared helpers of the runtime's tests.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <boost/asio/io_context.hpp>

namespace vantrel::rt::testing {

// Turns a hang into a failure: aborts the test binary when the guarded scope does
// not end in time (a time-out for failure only; no test waits for it).
class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds limit = std::chrono::seconds(60))
        : thread_([this, limit] {
              std::unique_lock lock(mutex_);
              if (!done_cv_.wait_for(lock, limit, [this] { return done_; })) {
                  std::fprintf(stderr, "test did not finish within %lld s\n", static_cast<long long>(limit.count()));
                  std::abort();
              }
          }) {}

    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        done_cv_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable done_cv_;
    bool done_ = false;
    std::thread thread_;
};

// Runs every handler that is ready now (and those they make ready), then returns.
// With a single-threaded io_context this shows deterministically whether an
// operation has completed, without waiting for time to pass.
inline void settle(boost::asio::io_context& io) {
    io.restart();
    io.poll();
}

}  // namespace vantrel::rt::testing
