// Writes log lines to a descriptor without a lock shared by the threads that log: each thread
// appends to a buffer of its own, and a writer thread takes the buffers out and writes them,
// each thread's lines in the order it appended them. Nothing is dropped: a thread whose buffer
// has grown past its bound writes everything out itself, waiting for the descriptor like any writer.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vantrel::log {

// Writes all of `bytes`, waiting while the descriptor is full; gives up only on an error of the
// descriptor itself.
void write_whole(int fd, std::string_view bytes);

class LineWriter {
public:
    // How much one thread may hold before it writes the lines out itself.
    static constexpr std::size_t kThreadBound = 1 << 20;

    explicit LineWriter(int fd);
    // Stops the writer thread, after writing every line appended before.
    ~LineWriter();
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;

    // Appends what `fill` appends to the string it is given, and a line feed, to the calling
    // thread's buffer. Once stopped, the line is written at once instead.
    template <class Fill>
    void append(Fill&& fill) {
        Buffer& mine = thread_buffer();
        std::size_t held = 0;
        {
            std::lock_guard lock(mine.mutex);
            fill(mine.lines);
            mine.lines.push_back('\n');
            held = mine.lines.size();
        }
        appended(held);
    }

    // Writes every line appended so far, by any thread; returns once they are written.
    void flush();
    // Writes every line appended so far and ends the writer thread; later lines are written
    // by the thread that appends them. Idempotent.
    void stop();

private:
    struct Buffer {
        std::mutex mutex;  // taken by its thread and by a write-out, no one else
        std::string lines;
    };

    Buffer& thread_buffer();
    void appended(std::size_t held);
    void run();
    // Takes every buffer's lines and writes them; needs output_mutex_.
    void write_out_locked();

    const int fd_;
    const std::uint64_t id_;
    // Held while lines are taken out of the buffers and written: one thread's lines are never
    // written out of order, however many threads write out at once. Taken before a buffer's mutex.
    std::mutex output_mutex_;
    std::string batch_;  // guarded by output_mutex_

    std::mutex buffers_mutex_;
    std::vector<std::shared_ptr<Buffer>> buffers_;  // one per thread that has appended

    // Set by the first line after a write-out, so that only that line wakes the writer.
    std::atomic<bool> pending_{false};
    std::atomic<bool> stopped_{false};
    std::mutex wake_mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;  // guarded by wake_mutex_
    std::thread writer_;
};

}  // namespace vantrel::log
