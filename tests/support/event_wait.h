// How the end-to-end tests wait for what a program does: they look again until it has happened,
// and give up only after a bound that a working program never comes near, however busy the
// machine is. A program under test that has ended on its own ends every wait at once (nothing it
// was to do can happen any more), and the wait says how it ended.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vantrel::test_support {

// The bound for anything that follows within moments on a quiet machine: a line written, a
// connection answered, a window mapped, a page loaded, a child ended. Parallel builds and tests,
// or a machine of two cores, stretch these to many seconds; a test that passes never waits this
// long, so it costs nothing but the time a failing test takes to say so. Where the program
// itself first waits a time of its own (a start's time limit, a stop's grace), a test waits that
// time and this bound on top.
inline constexpr std::chrono::seconds kEventLimit{90};

// While it lives, the program it stands for is watched by every wait of the test: once the
// program has ended, a wait that has not seen its event ends with the ending's description. The
// helpers that start a program under test hold one from the start until the test asks the
// program to end (a signal, a stop, a wait for its exit), when its end is no longer a failure.
class ProgramWatch {
public:
    // `ending`: how the program ended (its exit status and the tail of its standard error), or
    // nothing while it runs. Called by the waits, on their thread.
    explicit ProgramWatch(std::function<std::optional<std::string>()> ending) : ending_(std::move(ending)) {
        std::lock_guard lock(registry().mutex);
        registry().watches.push_back(this);
    }
    ~ProgramWatch() {
        std::lock_guard lock(registry().mutex);
        std::erase(registry().watches, this);
    }
    ProgramWatch(const ProgramWatch&) = delete;
    ProgramWatch& operator=(const ProgramWatch&) = delete;

    // How the first watched program that has ended ended; nothing while they all run. Each ending
    // is also written to standard error once, for the waits whose callers print nothing.
    static std::optional<std::string> any_ended() {
        std::lock_guard lock(registry().mutex);
        for (ProgramWatch* watch : registry().watches) {
            auto ending = watch->ending_();
            if (!ending) continue;
            if (!watch->reported_) {
                watch->reported_ = true;
                std::fprintf(stderr, "%s\n", ending->c_str());
            }
            return ending;
        }
        return std::nullopt;
    }

private:
    struct Registry {
        std::mutex mutex;
        std::vector<ProgramWatch*> watches;
    };
    static Registry& registry() {
        static Registry instance;
        return instance;
    }

    std::function<std::optional<std::string>()> ending_;
    bool reported_ = false;
};

// How a wait ended: true when its event happened.
struct Waited {
    bool happened = false;
    // How a watched program ended, when that ended the wait.
    std::optional<std::string> program_ended;

    operator bool() const { return happened; }  // NOLINT(google-explicit-constructor): a wait reads as its outcome
};

// Asks `done` every few milliseconds until it holds, `limit` has passed, or a watched program has
// ended. What a program did before it ended still counts: `done` is asked once more after its end.
inline Waited poll_until(std::chrono::milliseconds limit, const std::function<bool()>& done) {
    const auto give_up = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (done()) return {true, std::nullopt};
        if (auto ended = ProgramWatch::any_ended()) {
            if (done()) return {true, std::nullopt};
            return {false, std::move(ended)};
        }
        if (std::chrono::steady_clock::now() >= give_up) return {false, std::nullopt};
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace vantrel::test_support
