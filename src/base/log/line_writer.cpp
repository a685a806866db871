#include "base/log/line_writer.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <utility>

namespace vantrel::log {

namespace {

// How long the writer gathers lines after the first one woke it: under a steady stream of
// lines it writes (and is woken) at most this often, and a line waits at most this long.
constexpr std::chrono::milliseconds kGather{1};

// Each writer's buffers are told apart from another writer's by a number never reused.
std::atomic<std::uint64_t> next_writer_id{1};

}  // namespace

void write_whole(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n >= 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return;  // nowhere to write to: the lines are lost
        pollfd p{fd, POLLOUT, 0};
        (void)::poll(&p, 1, -1);
    }
}

LineWriter::LineWriter(int fd) : fd_(fd), id_(next_writer_id.fetch_add(1)) {
    writer_ = std::thread([this] { run(); });
}

LineWriter::~LineWriter() { stop(); }

LineWriter::Buffer& LineWriter::thread_buffer() {
    // The calling thread's buffers, one per writer it has appended to.
    thread_local std::vector<std::pair<std::uint64_t, std::shared_ptr<Buffer>>> mine;
    for (auto& [id, buffer] : mine)
        if (id == id_) return *buffer;
    auto buffer = std::make_shared<Buffer>();
    {
        std::lock_guard lock(buffers_mutex_);
        buffers_.push_back(buffer);
    }
    mine.emplace_back(id_, buffer);
    return *buffer;
}

void LineWriter::appended(std::size_t held) {
    if (held > kThreadBound || stopped_.load()) {
        flush();
        return;
    }
    if (pending_.load(std::memory_order_relaxed) || pending_.exchange(true)) return;
    // Taken and let go before the wake-up: the writer is then either waiting, or has not yet
    // looked at pending_ and will see it set.
    { std::lock_guard lock(wake_mutex_); }
    wake_.notify_one();
}

void LineWriter::flush() {
    std::lock_guard lock(output_mutex_);
    write_out_locked();
}

void LineWriter::write_out_locked() {
    batch_.clear();
    {
        std::lock_guard lock(buffers_mutex_);
        std::erase_if(buffers_, [&](const std::shared_ptr<Buffer>& buffer) {
            // Held by nobody else before its lines are taken: its thread has ended, these are
            // its last lines, and the buffer can go.
            const bool ended = buffer.use_count() == 1;
            std::lock_guard buffer_lock(buffer->mutex);
            batch_ += buffer->lines;
            buffer->lines.clear();
            return ended;
        });
    }
    write_whole(fd_, batch_);
}

void LineWriter::run() {
    std::unique_lock lock(wake_mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || pending_.load(); });
        if (stopping_) return;
        wake_.wait_for(lock, kGather, [&] { return stopping_; });
        if (stopping_) return;
        // Cleared before the write-out: a line appended from here on is either taken by this
        // write-out or wakes the writer again.
        pending_.store(false);
        lock.unlock();
        flush();
        lock.lock();
    }
}

void LineWriter::stop() {
    {
        std::lock_guard lock(wake_mutex_);
        if (stopping_) return;
        stopping_ = true;
    }
    wake_.notify_one();
    writer_.join();
    // Set before the last write-out: a line appended after it sees the flag and writes itself.
    stopped_.store(true);
    flush();
}

}  // namespace vantrel::log
