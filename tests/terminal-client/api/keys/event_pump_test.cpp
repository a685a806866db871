/*
 * Runs the event pump as a task and checks what it puts on its message queue, when it stops and
 * how its task ends. Each test calls start() first, which connects a fake terminal event source
 * and a fresh message queue to the pump; the test then feeds the source, sets one of the two
 * shared flags or drops a channel end, and reads the results one message at a time as text. The
 * periods given to start() decide which ticks can fall due: an hour keeps a tick source silent
 * after its first tick, a millisecond keeps it busy throughout the test.
 */
#include "api/keys/event_pump.h"

#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "api/keys/message_text.h"
#include "runtime/runtime.h"
#include "runtime/task.h"
#include "runtime/test_support.h"
#include "terminal-client/fake_events.h"

namespace tuiostrel {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;

term::KeyEvent key(char32_t ch, term::KeyEventKind kind = term::KeyEventKind::Press) {
    return term::KeyEvent{term::KeyCode{term::KeyCodeKind::Char, ch, 0}, {}, kind};
}

AppMessage input(char32_t ch) {
    return message::Input{AppKeyEvent{AppKeyCode{AppKeyCodeKind::Char, ch, 0}, AppKeyEventKind::Press, {}}};
}

// The receiver is passed by pointer and must outlive the coroutine, which holds here because
// block_on() waits for the result before the caller goes on.
asio::awaitable<std::optional<AppMessage>> receive(AppReceiver* receiver) { co_return co_await receiver->receive(); }

asio::awaitable<vantrel::rt::TaskResult<void>> join(vantrel::rt::TaskHandle<void>* task) { co_return co_await task->join(); }

class EventPumpTest : public ::testing::Test {
protected:
    // Has to run before the helpers below, since events_ and receiver_ are empty until then. The
    // flags go to the pump as shared pointers, so a later store() reaches the running task. The
    // message sender is moved into the pump, so the queue can close once the pump lets go of it.
    void start(std::chrono::nanoseconds render_period, std::chrono::nanoseconds ping_period) {
        auto [events_tx, events_rx] = vantrel::rt::unbounded_channel<term::EventOrError>();
        events_ = std::move(events_tx);
        EventPumpSettings settings;
        settings.open_events = term::testing::open_fake_events(std::move(events_rx));
        settings.render_period = render_period;
        settings.ping_period = ping_period;
        auto [tx, rx] = vantrel::rt::unbounded_channel<AppMessage>();
        receiver_.emplace(std::move(rx));
        task_ = vantrel::rt::spawn(runtime_.executor(), event_pump(std::move(tx), ping_enabled_, stop_pump_, settings));
    }

    // Blocks until a message arrives or the queue closes; the end of the queue becomes the text
    // "(closed)", so both outcomes are compared in the same way.
    std::string next() {
        auto message = runtime_.block_on(receive(&*receiver_));
        return message ? to_string(*message) : "(closed)";
    }

    // The next message that is not Render.
    std::string next_besides_render() {
        // A closed queue ends this loop as well, because "(closed)" is not "Render".
        for (;;) {
            auto text = next();
            if (text != "Render") return text;
        }
    }

    vantrel::rt::TaskResult<void> wait_for_end() { return runtime_.block_on(join(&task_)); }

    // Declared before the runtime, so it is constructed first and still exists while the runtime
    // is destroyed.
    vantrel::rt::testing::Watchdog watchdog_;
    vantrel::rt::Runtime runtime_{2};
    std::shared_ptr<std::atomic<bool>> ping_enabled_ = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> stop_pump_ = std::make_shared<std::atomic<bool>>(false);
    std::optional<term::EventSender> events_;
    std::optional<AppReceiver> receiver_;
    vantrel::rt::TaskHandle<void> task_;
};

TEST_F(EventPumpTest, SendsRenderAtOnceAndTurnsTerminalEventsIntoMessagesInOrder) {
    start(1h, 1h);  // only the two first ticks fall due
    EXPECT_EQ(next(), "Render");

    events_->send(key('a'));
    events_->send(key('b', term::KeyEventKind::Release));
    events_->send(key('c', term::KeyEventKind::Repeat));
    events_->send(term::FocusGained{});
    events_->send(term::Paste{"pasted"});
    events_->send(term::FocusLost{});
    // Further events follow the error, so a pump that stopped on it would fail the later
    // expectations.
    events_->send(vantrel::make_error("a broken read"));
    events_->send(term::Resize{90, 30});
    events_->send(term::MouseEvent{term::MouseEventKind{term::MouseEventKindTag::Up, term::MouseButton::Left}, 4, 2, {}});
    events_->send(key('d'));

    // Nothing in between: no Ping (the first ping tick found the flag clear), and nothing for
    // releases, repeats, focus, paste or the stream's error.
    EXPECT_EQ(next(), to_string(input('a')));
    EXPECT_EQ(next(), "Resize");
    EXPECT_EQ(next(), "MouseEvent(MouseEvent { kind: Up(Left), column: 4, row: 2, modifiers: KeyModifiers(0x0) })");
    EXPECT_EQ(next(), to_string(input('d')));
}

TEST_F(EventPumpTest, SendsPingOnlyAtTicksThatFindPingEnabled) {
    start(1ms, 2ms);
    for (int i = 0; i < 30; ++i) ASSERT_EQ(next(), "Render");  // about 15 ping ticks without Ping
    ping_enabled_->store(true);
    EXPECT_EQ(next_besides_render(), "Ping");
    EXPECT_EQ(next_besides_render(), "Ping");  // and at the following ticks
}

TEST_F(EventPumpTest, EndsAfterTheCycleInWhichStopIsSet) {
    start(1ms, 1h);
    EXPECT_EQ(next(), "Render");
    stop_pump_->store(true);
    auto result = wait_for_end();
    EXPECT_TRUE(result.has_value());
    // The pump dropped its sending end: what is left drains and the queue closes.
    while (next() == "Render") {
    }
    // The loop above has already taken the result that ended it; a closed queue gives the same
    // answer again.
    EXPECT_EQ(next(), "(closed)");
}

TEST_F(EventPumpTest, EndsWhenRenderCannotBeSent) {
    start(1ms, 1h);
    EXPECT_EQ(next(), "Render");
    // Without a receiver the next Render cannot be delivered. The pump must then finish normally,
    // not with a task failure.
    receiver_.reset();
    EXPECT_TRUE(wait_for_end().has_value());
}

TEST_F(EventPumpTest, KeepsTickingAfterTheEventSourceHasEnded) {
    start(1ms, 1h);
    // Sent before the source closes, so an event still queued at that moment must be delivered
    // too.
    events_->send(key('z'));
    events_.reset();  // the source ends
    EXPECT_EQ(next_besides_render(), to_string(input('z')));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(next(), "Render");
}

TEST_F(EventPumpTest, AnAbortEndsThePumpAtItsWaitingPoint) {
    start(1h, 1h);
    EXPECT_EQ(next(), "Render");
    // With hour-long periods and no events the pump has nothing left to do but wait, and the join
    // must report a cancellation instead of a value.
    task_.abort();
    auto result = wait_for_end();
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, vantrel::rt::TaskFailure::Kind::cancelled);
}

}  // namespace
}  // namespace tuiostrel
