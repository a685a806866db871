// GIO's thread pool made busy, as on a loaded machine. The pool runs ten tasks at once, and while
// they all run it grows by one thread a tenth of a second or so: with all ten threads taken, the
// tasks that come meanwhile wait, and start one by one, in the order they came, a while apart.
#pragma once

#include <condition_variable>
#include <mutex>

namespace vantrel::fakes {

class BusyGioPool {
public:
    // Takes all the pool's threads; the tasks that take them call back on the thread's default
    // main context.
    BusyGioPool();
    // Releases the threads and waits until its tasks have ended.
    ~BusyGioPool();
    BusyGioPool(const BusyGioPool&) = delete;
    BusyGioPool& operator=(const BusyGioPool&) = delete;

    // Releases the threads once every task that came to the pool before this call has started.
    void release_after_the_waiting_tasks();

private:
    void run_in_pool(void (*work)(BusyGioPool&));
    void hold();
    void release();

    std::mutex mutex_;
    std::condition_variable changed_;
    bool released_ = false;
    int started_ = 0;
    int ended_ = 0;
};

}  // namespace vantrel::fakes
