#include "subsystems/tov/server/ws/connection_events.h"

#include <gtest/gtest.h>

#include "runtime/runtime.h"

namespace vantrel::tov {
namespace {

using Events = ConnectionEvents<ReadySignal>;

// A shutdown that arrives together with the client's answer to the close frame is the reason
// the loop ends; the frame is still handed out afterwards. The order used to be drawn at
// random, so one pass would prove little.
TEST(ConnectionEvents, SignalReadyWithAFrameComesFirstAndTheFrameIsKept) {
    rt::Runtime runtime(2);
    for (int round = 0; round < 64; ++round) {
        auto [signal_tx, signal_rx] = rt::oneshot<ReadySignal>();
        auto [frames_tx, frames_rx] = make_frame_channel();
        ASSERT_EQ(frames_tx.try_send(IncomingFrame{IncomingFrame::Kind::receive_error, {}}), rt::TrySendResult::sent);
        std::move(signal_tx).send(ReadySignal::server_shutdown);
        Events events(std::move(signal_rx), std::move(frames_rx));

        auto first = runtime.block_on(events.next());
        auto* signal = std::get_if<SignalEvent<ReadySignal>>(&first);
        ASSERT_NE(signal, nullptr) << "round " << round;
        EXPECT_EQ(signal->value, ReadySignal::server_shutdown);

        auto second = runtime.block_on(events.next());
        auto* frame = std::get_if<IncomingFrame>(&second);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->kind, IncomingFrame::Kind::receive_error);
    }
}

TEST(ConnectionEvents, FramesFlowUntilTheSignalAndAfterIt) {
    rt::Runtime runtime(2);
    auto [signal_tx, signal_rx] = rt::oneshot<ReadySignal>();
    auto [frames_tx, frames_rx] = make_frame_channel();
    Events events(std::move(signal_rx), std::move(frames_rx));

    ASSERT_EQ(frames_tx.try_send(IncomingFrame{IncomingFrame::Kind::text, "a"}), rt::TrySendResult::sent);
    auto text = runtime.block_on(events.next());
    ASSERT_TRUE(std::holds_alternative<IncomingFrame>(text));
    EXPECT_EQ(std::get<IncomingFrame>(text).data, "a");

    { auto dropped = std::move(signal_tx); }  // the signal's sender goes away unsent
    auto gone = runtime.block_on(events.next());
    ASSERT_TRUE(std::holds_alternative<SignalEvent<ReadySignal>>(gone));
    EXPECT_EQ(std::get<SignalEvent<ReadySignal>>(gone).value, std::nullopt);

    { auto dropped = std::move(frames_tx); }  // the reader ended: the stream's end follows
    auto end = runtime.block_on(events.next());
    ASSERT_TRUE(std::holds_alternative<IncomingFrame>(end));
    EXPECT_EQ(std::get<IncomingFrame>(end).kind, IncomingFrame::Kind::stream_end);
}

}  // namespace
}  // namespace vantrel::tov
