// How many chunks of a session's output may be on their way to the main window at once. The
// output reader takes one before each read and the main window's taking of the chunk's event
// gives it back; while none is left the reader does not read, the terminal's buffer fills and
// the child waits on its own writes. So a page that falls behind holds back the child, not
// the program's memory.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace vantrel::sdk::terminal {

// Chunks of at most 8192 bytes: 8 of them are 64 KiB of output, about 240 KB of event text.
inline constexpr std::size_t output_chunks_in_flight = 8;

class OutputCredit {
public:
    explicit OutputCredit(std::size_t chunks = output_chunks_in_flight) : free_(chunks) {}

    // Blocking: waits for a free chunk and takes it.
    void acquire() {
        std::unique_lock lock(mutex_);
        freed_.wait(lock, [&] { return free_ > 0; });
        --free_;
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            ++free_;
        }
        freed_.notify_one();
    }

private:
    std::mutex mutex_;
    std::condition_variable freed_;
    std::size_t free_;
};

}  // namespace vantrel::sdk::terminal
