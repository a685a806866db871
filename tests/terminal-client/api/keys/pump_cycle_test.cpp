/*
 * Checks the decisions of a pump cycle without running a pump: when a tick is due, which ready
 * source is served and which message a terminal event becomes. Time is passed in as a value, so
 * nothing here waits or reads a clock. For ticks, due() only asks and take() moves on to the next
 * one, so a caller repeats the pair to work through what it missed.
 */
#include "api/keys/pump_cycle.h"

#include <gtest/gtest.h>

namespace tuiostrel {
namespace {

using namespace std::chrono_literals;

// An arbitrary fixed origin; the tests use only offsets from it.
const PumpClock::time_point kStart{};

TEST(TickScheduleTest, TheFirstTickIsDueAtTheStart) {
    TickSchedule ticks(kStart, 10ms);
    EXPECT_TRUE(ticks.due(kStart));
    ticks.take();
    EXPECT_FALSE(ticks.due(kStart + 9ms));
    EXPECT_TRUE(ticks.due(kStart + 10ms));
}

TEST(TickScheduleTest, MissedTicksAreDueBackToBackWithoutShiftingTheSchedule) {
    TickSchedule ticks(kStart, 10ms);
    ticks.take();  // the tick at the start
    auto late = kStart + 35ms;
    int taken = 0;
    while (ticks.due(late)) {
        ticks.take();
        ++taken;
    }
    EXPECT_EQ(taken, 3);  // the ticks of 10, 20 and 30 ms
    // Counted from the start of the schedule; counting from the late moment would give 45 ms.
    EXPECT_EQ(ticks.next(), kStart + 40ms);
}

// The flags stand for events, ping and render in that order, and the number is where the search
// begins. It moves forward and wraps: with ping not ready, a start at 1 gives render; with render
// not ready, a start at 2 comes round to events.
TEST(FirstReadySourceTest, LooksRoundTheRotationFromTheStart) {
    using S = PumpSource;
    EXPECT_EQ(first_ready_source({true, true, true}, 0), S::events);
    EXPECT_EQ(first_ready_source({true, true, true}, 1), S::ping);
    EXPECT_EQ(first_ready_source({true, true, true}, 2), S::render);
    EXPECT_EQ(first_ready_source({true, false, true}, 1), S::render);
    EXPECT_EQ(first_ready_source({true, true, false}, 2), S::events);
    EXPECT_EQ(first_ready_source({false, true, false}, 0), S::ping);
    EXPECT_EQ(first_ready_source({false, false, false}, 1), std::nullopt);
}

term::KeyEvent key(term::KeyCodeKind code, term::KeyEventKind kind, std::uint8_t modifiers = 0) {
    return term::KeyEvent{term::KeyCode{code, 0, 0}, term::KeyModifiers{modifiers}, kind};
}

TEST(MessageForEventTest, KeyPressesMouseAndResizeBecomeMessages) {
    auto input = message_for_event(key(term::KeyCodeKind::Enter, term::KeyEventKind::Press, term::kControl));
    ASSERT_TRUE(input);
    EXPECT_EQ(*input, AppMessage(message::Input{AppKeyEvent{AppKeyCode{AppKeyCodeKind::Enter, 0, 0},
                                                            AppKeyEventKind::Press, AppKeyModifiers{CONTROL}}}));

    term::MouseEvent mouse{term::MouseEventKind{term::MouseEventKindTag::Drag, term::MouseButton::Right}, 7, 9,
                           term::KeyModifiers{term::kShift}};
    // The mouse record goes into the message whole, whereas the new size of 100 by 40 has no place
    // in the expected Resize.
    EXPECT_EQ(message_for_event(mouse), AppMessage(message::MouseEvent{mouse}));
    EXPECT_EQ(message_for_event(term::Resize{100, 40}), AppMessage(message::Resize{}));
}

TEST(MessageForEventTest, ReleasesRepeatsFocusAndPasteGiveNothing) {
    // The same key gives a message when pressed, so the kind alone decides here.
    EXPECT_EQ(message_for_event(key(term::KeyCodeKind::Enter, term::KeyEventKind::Release)), std::nullopt);
    EXPECT_EQ(message_for_event(key(term::KeyCodeKind::Enter, term::KeyEventKind::Repeat)), std::nullopt);
    EXPECT_EQ(message_for_event(term::FocusGained{}), std::nullopt);
    EXPECT_EQ(message_for_event(term::FocusLost{}), std::nullopt);
    EXPECT_EQ(message_for_event(term::Paste{"text"}), std::nullopt);
}

}  // namespace
}  // namespace tuiostrel
