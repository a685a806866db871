// The decisions of one cycle of the event pump, apart from any waiting: when a tick is due,
// which ready source wins, and what a terminal event becomes.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "api/keys/app_message.h"
#include "term/events.h"

namespace tuiostrel {

using PumpClock = std::chrono::steady_clock;

// The schedule of an interval timer: the first tick at the start, then one per period from
// there. A tick that is taken late is not skipped: the ticks missed meanwhile are due one after
// another, and the schedule is not shifted.
class TickSchedule {
public:
    TickSchedule(PumpClock::time_point start, PumpClock::duration period) : next_(start), period_(period) {}

    [[nodiscard]] bool due(PumpClock::time_point now) const noexcept { return now >= next_; }
    [[nodiscard]] PumpClock::time_point next() const noexcept { return next_; }
    // Takes the tick that is due; the next one falls one period after it.
    void take() noexcept { next_ += period_; }

private:
    PumpClock::time_point next_;
    PumpClock::duration period_;
};

// The pump's three sources, in the order of its rotation.
enum class PumpSource : std::uint8_t { events = 0, ping = 1, render = 2 };

// The first ready source, looking from `start` (taken modulo 3) round the rotation; none when
// nothing is ready.
std::optional<PumpSource> first_ready_source(const std::array<bool, 3>& ready, std::size_t start);

// What the pump sends for a terminal event: Input for a key press, the mouse record unchanged,
// Resize without the size; nothing for key releases and repeats, focus changes and pasted text.
std::optional<AppMessage> message_for_event(const term::Event& event);

}  // namespace tuiostrel
