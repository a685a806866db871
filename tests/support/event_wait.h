// How the end-to-end tests wait for what a program does: they look again until it has happened,
// and give up only after a bound that a working program never comes near, however busy the
// machine is.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace vantrel::test_support {

// The bound for anything that follows within moments on a quiet machine: a line written, a
// connection answered, a window mapped, a page loaded, a child ended. Parallel builds and tests,
// or a machine of two cores, stretch these to many seconds; a test that passes never waits this
// long, so it costs nothing but the time a failing test takes to say so. Where the program
// itself first waits a time of its own (a start's time limit, a stop's grace), a test waits that
// time and this bound on top.
inline constexpr std::chrono::seconds kEventLimit{90};

// Asks `done` every few milliseconds until it holds or `limit` has passed; its last answer.
inline bool poll_until(std::chrono::milliseconds limit, const std::function<bool()>& done) {
    const auto give_up = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= give_up) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace vantrel::test_support
