/*
 * Runs the event stream on real descriptors: a pipe supplies the input bytes and a pseudo-terminal
 * supplies the window size. The tests block on the runtime until the wanted number of results has
 * arrived, and both events and errors count as results.
 */
#include "term/event_stream.h"

#include <csignal>
#include <cstdio>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>

#include "runtime/runtime.h"
#include "runtime/test_support.h"
#include "terminal-client/term/pty.h"

namespace tuiostrel::term {
namespace {

namespace asio = boost::asio;
using testing::Pipe;
using testing::Pty;

// An error is collected like an event and does not end the loop, so the caller must ask for
// exactly as many results as will come.
asio::awaitable<std::vector<EventOrError>> next_events(EventStream* stream, std::size_t count) {
    std::vector<EventOrError> out;
    while (out.size() < count) out.push_back(co_await stream->next());
    co_return out;
}

void write_bytes(int fd, std::string_view bytes) {
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

class EventStreamTest : public ::testing::Test {
protected:
    std::vector<EventOrError> next(std::size_t count) { return runtime_.block_on(next_events(stream_.get(), count)); }

    vantrel::rt::testing::Watchdog watchdog_;
    vantrel::rt::Runtime runtime_{2};
    Pty pty_ = Pty::open(80, 24);
    Pipe input_ = Pipe::open();
    // Declared last and therefore destroyed first, while the runtime and the descriptors it was
    // opened with still exist.
    std::unique_ptr<EventStream> stream_ = EventStream::open(runtime_.executor(), input_.read.get(), pty_.slave.get());
};

// The second sequence is Up with Control. Mouse reports count from 1 and events from 0, so column
// 3, row 2 becomes 2, 1.
TEST_F(EventStreamTest, DecodesTheInputIntoEvents) {
    write_bytes(input_.write.get(), "a\x1b[1;5A\x1b[<0;3;2M");
    auto events = next(3);
    ASSERT_TRUE(events[0] && events[1] && events[2]);
    EXPECT_EQ(*events[0], Event(KeyEvent{KeyCode{KeyCodeKind::Char, U'a', 0}, {}, KeyEventKind::Press}));
    EXPECT_EQ(*events[1], Event(KeyEvent{KeyCode{KeyCodeKind::Up, 0, 0}, {kControl}, KeyEventKind::Press}));
    EXPECT_EQ(*events[2], Event(MouseEvent{MouseEventKind{MouseEventKindTag::Down, MouseButton::Left}, 2, 1, {}}));
}

TEST_F(EventStreamTest, SigwinchGivesResizeWithTheNewSize) {
    // The new size must be in place before the signal, because the signal itself carries no size.
    pty_.resize(101, 33);
    ASSERT_EQ(::raise(SIGWINCH), 0);
    auto events = next(1);
    ASSERT_TRUE(events[0]);
    EXPECT_EQ(*events[0], Event(Resize{101, 33}));
}

TEST_F(EventStreamTest, TheEndOfTheInputIsAnError) {
    input_.write.reset();
    auto events = next(1);
    ASSERT_FALSE(events[0]);
    EXPECT_EQ(events[0].error().message, "the terminal input ended");
}

// The write afterwards succeeds only while the pipe still has an open read end.
TEST_F(EventStreamTest, ClosingTheStreamLeavesTheCallersDescriptorOpen) {
    stream_.reset();
    EXPECT_NE(::fcntl(input_.read.get(), F_GETFD), -1);
    write_bytes(input_.write.get(), "x");
}

// Regular files need their own case because epoll does not accept them. The flush and rewind
// matter: the descriptor shares the file's offset, and reading must start before the q.
TEST(EventStreamSetup, ARegularFileIsReadToItsEnd) {
    vantrel::rt::testing::Watchdog watchdog;
    vantrel::rt::Runtime runtime(1);
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::fputs("q", file);
    std::fflush(file);
    std::rewind(file);
    auto stream = EventStream::open(runtime.executor(), ::fileno(file), ::fileno(file));
    auto events = runtime.block_on(next_events(stream.get(), 2));
    ASSERT_TRUE(events[0]);
    EXPECT_EQ(*events[0], Event(KeyEvent{KeyCode{KeyCodeKind::Char, U'q', 0}, {}, KeyEventKind::Press}));
    ASSERT_FALSE(events[1]);
    EXPECT_EQ(events[1].error().message, "the terminal input ended");
    // The stream goes first, since it was opened on the descriptor that fclose closes.
    stream.reset();
    std::fclose(file);
}

}  // namespace
}  // namespace tuiostrel::term
