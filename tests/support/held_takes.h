// A page that takes the events sent to it at once, or, once it has fallen behind (held),
// only when it catches up (released): the acknowledgements a test page gives to a sender
// that waits for them. Safe to use from the senders' threads.
#pragma once

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace vantrel::test_support {

class HeldTakes {
public:
    // Runs `taken` now, or keeps it until `release` while held.
    void take(std::function<void()> taken) {
        {
            std::lock_guard lock(mutex_);
            if (holding_) {
                held_.push_back(std::move(taken));
                return;
            }
        }
        taken();
    }
    // From now on nothing is taken until `release`.
    void hold() {
        std::lock_guard lock(mutex_);
        holding_ = true;
    }
    // Takes what was held, and everything from now on.
    void release() {
        std::vector<std::function<void()>> held;
        {
            std::lock_guard lock(mutex_);
            holding_ = false;
            held.swap(held_);
        }
        for (auto& taken : held) taken();
    }

private:
    std::mutex mutex_;
    bool holding_ = false;
    std::vector<std::function<void()>> held_;
};

}  // namespace vantrel::test_support
