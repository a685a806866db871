#include "bin/tov-subsystem/stdin_lines.h"

#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "base/text/utf8.h"

namespace vantrel::tov {

struct StdinLines::State {
    int fd;
    std::function<void(StdinEvent)> sink;
    std::mutex mutex;
    std::condition_variable wake;
    int demanded = 0;
    bool quit = false;
    std::string pending;  // bytes read past the last line
    bool ended = false;

    StdinEvent read_line() {
        char buffer[8192];
        for (;;) {
            if (auto lf = pending.find('\n'); lf != std::string::npos) {
                std::string line = pending.substr(0, lf);
                pending.erase(0, lf + 1);
                return finish(std::move(line));
            }
            if (ended) {
                if (pending.empty()) return StdinEvent{StdinEvent::Kind::end, {}, {}};
                return finish(std::exchange(pending, {}));
            }
            ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0) {
                if (errno == EINTR) continue;
                return StdinEvent{StdinEvent::Kind::read_error, {}, Error::from_errno(errno)};
            }
            if (n == 0)
                ended = true;
            else
                pending.append(buffer, static_cast<std::size_t>(n));
        }
    }

    static StdinEvent finish(std::string line) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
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
            auto event = state->read_line();
            bool last = event.kind != StdinEvent::Kind::line;
            {
                std::lock_guard lock(state->mutex);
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
