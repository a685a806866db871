/*
 * A detached thread sleeps until a line is asked for, reads one event and hands it to the sink.
 * The mutex guards only the count of asks and the quit flag; the splitter and the end flag belong
 * to the thread alone. The end of input or an error is the last event delivered.
 */
#include "bin/tov-subsystem/stdin_lines.h"

#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "base/text/utf8.h"
#include "runtime/spawn/line_splitter.h"

namespace vantrel::tov {

struct StdinLines::State {
    int fd;
    std::function<void(StdinEvent)> sink;
    std::mutex mutex;
    std::condition_variable wake;
    // A count rather than a flag, so two asks made before the thread wakes still yield two lines.
    int demanded = 0;
    bool quit = false;
    process::LineSplitter lines;  // bytes read past the last line
    bool ended = false;

    // Serves buffered lines before reading again: a read of "stop\nlog" returns "stop" now and
    // keeps "log". If the input then ends, the next call returns "log" and the one after it the
    // end.
    StdinEvent read_line() {
        char buffer[8192];
        for (;;) {
            if (auto line = lines.next_line()) return checked(std::move(*line));
            if (ended) {
                auto last = lines.finish();
                if (!last) return StdinEvent{StdinEvent::Kind::end, {}, {}};
                if (last->ends_with('\r')) last->pop_back();
                return checked(std::move(*last));
            }
            ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0) {
                if (errno == EINTR) continue;
                return StdinEvent{StdinEvent::Kind::read_error, {}, Error::from_errno(errno)};
            }
            if (n == 0)
                ended = true;
            else
                lines.append(std::string_view(buffer, static_cast<std::size_t>(n)));
        }
    }

    static StdinEvent checked(std::string line) {
        // Invalid text counts as a read error, which also ends the reader thread.
        if (!text::is_valid_utf8(line))
            return StdinEvent{StdinEvent::Kind::read_error, {}, Error("stream did not contain valid UTF-8")};
        return StdinEvent{StdinEvent::Kind::line, std::move(line), {}};
    }
};

StdinLines::StdinLines(int fd, std::function<void(StdinEvent)> sink) : state_(std::make_shared<State>()) {
    state_->fd = fd;
    state_->sink = std::move(sink);
    // The thread owns a share of the state; it is left blocked in read() at exit rather than
    // holding the process up, since standard input may never end.
    std::thread([state = state_] {
        for (;;) {
            {
                std::unique_lock lock(state->mutex);
                state->wake.wait(lock, [&] { return state->quit || state->demanded > 0; });
                if (state->quit) return;
                --state->demanded;
            }
            // Runs without the lock, so request() and the destructor never wait for a blocked
            // read.
            auto event = state->read_line();
            bool last = event.kind != StdinEvent::Kind::line;
            {
                std::lock_guard lock(state->mutex);
                // The owner may have gone during the read; its event is then dropped.
                if (state->quit) return;
            }
            state->sink(std::move(event));
            if (last) return;
        }
    }).detach();
}

StdinLines::~StdinLines() {
    {
        std::lock_guard lock(state_->mutex);
        // Set under the lock, so the thread cannot test the condition and then sleep through the
        // wake.
        state_->quit = true;
    }
    state_->wake.notify_all();
}

void StdinLines::request() {
    {
        std::lock_guard lock(state_->mutex);
        ++state_->demanded;
    }
    state_->wake.notify_all();
}

}  // namespace vantrel::tov
