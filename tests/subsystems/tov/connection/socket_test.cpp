// The frame reader of every socket endpoint: a peer's close frame is answered and reported at
// once, also when the peer keeps its TCP connection open afterwards, as browsers do.
#include "subsystems/tov/connection/socket.h"

#include <gtest/gtest.h>

#include "runtime/runtime.h"
#include "subsystems/tov/agent/agent_socket_pair.h"
#include "support/event_wait.h"

namespace vantrel::tov {
namespace {

TEST(FrameReader, APeersCloseIsAnsweredAndReportedWhileThePeerKeepsItsConnection) {
    rt::Runtime runtime(2);
    auto pair = runtime.block_on(agent_testing::connect_pair(runtime.executor()));
    ASSERT_NE(pair.server, nullptr);
    auto [frames_tx, frames_rx] = make_frame_channel();
    auto reader = spawn_frame_reader(pair.server, std::move(frames_tx));

    ASSERT_TRUE(runtime.block_on(agent_testing::write_frame(pair.client, "before", false)));
    ASSERT_TRUE(runtime.block_on(agent_testing::send_close_keeping_tcp(pair.client)));
    EXPECT_TRUE(test_support::poll_until(test_support::kEventLimit, [&] { return reader.finished(); }))
        << "the reader still waits for the peer's end of the stream";
    EXPECT_TRUE(runtime.block_on(agent_testing::close_answered(pair.client)));

    auto first = runtime.block_on(frames_rx.receive());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->kind, IncomingFrame::Kind::text);
    EXPECT_EQ(first->data, "before");
    auto last = runtime.block_on(frames_rx.receive());
    ASSERT_TRUE(last);
    EXPECT_EQ(last->kind, IncomingFrame::Kind::close);
    reader.abort();
}

}  // namespace
}  // namespace vantrel::tov
