// PipeReader and PipeWriter against real children and bare pipes.
#include "runtime/spawn/pipe_reader.h"
#include "runtime/spawn/pipe_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <gtest/gtest.h>

#include "runtime/spawn/line_splitter.h"
#include "runtime/spawn/process_test_support.h"
#include "runtime/spawn/spawn.h"

namespace vantrel::process {
namespace {

namespace asio = boost::asio;
using boost::system::error_code;
using testing::shell;

// Reads everything up to the end of input, recording each chunk's size.
asio::awaitable<void> drain(PipeReader& reader, std::string& out, std::vector<std::size_t>& sizes,
                            error_code& end) {
    // as_tuple delivers the end of input as a value, not an exception, so the loop can store it
    // and return. The reference parameters must outlive the coroutine, which runs inside io.run().
    for (;;) {
        auto [ec, chunk] = co_await reader.async_read_some(asio::as_tuple(asio::use_awaitable));
        if (ec) {
            end = ec;
            co_return;
        }
        sizes.push_back(chunk.size());
        out += chunk;
    }
}

class PipeIo : public ::testing::Test {
protected:
    // Our programs ignore SIGPIPE; so do these tests, or a broken pipe would end them.
    void SetUp() override {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGPIPE, &ignore, &saved_);
    }
    // Signal dispositions belong to the whole process, so later tests would inherit the change.
    void TearDown() override { ::sigaction(SIGPIPE, &saved_, nullptr); }

    // Returns the read end first, then the write end.
    static std::pair<UniqueFd, UniqueFd> bare_pipe() {
        int fds[2];
        EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        return {UniqueFd(fds[0]), UniqueFd(fds[1])};
    }

    asio::io_context io;
    struct sigaction saved_ {};
};

// Writer, reader and wait run as three coroutines on one thread. They have to overlap: a megabyte
// is more than a pipe holds by default, so writing it all before reading would leave cat stuck on
// its full stdout and the writer stuck behind it.
TEST_F(PipeIo, EchoesAMegabyteThroughCat) {
    auto child = spawn(SpawnSpec{.program = "/bin/cat", .in = Stdio::pipe, .out = Stdio::pipe});
    ASSERT_TRUE(child) << child.error().message;
    auto writer = PipeWriter::open(io.get_executor(), child->take_stdin());
    auto reader = PipeReader::open(io.get_executor(), child->take_stdout());
    ASSERT_TRUE(writer && reader);

    std::string input;
    // Counting numbers make each position distinct, so a lost, repeated or swapped chunk changes
    // the text. It starts "0\r\n1 2 3 4 5 6 7\r\n8 "; the CR LFs must pass through untouched.
    for (int i = 0; input.size() < (1 << 20); ++i) input += std::to_string(i) + (i % 7 ? " " : "\r\n");

    std::optional<std::size_t> written;
    std::string output;
    std::vector<std::size_t> sizes;
    error_code end;
    std::optional<ExitStatus> status;
    asio::co_spawn(
        io,
        [&]() -> asio::awaitable<void> {
            auto [ec, n] = co_await writer->async_write(input, asio::as_tuple(asio::use_awaitable));
            EXPECT_FALSE(ec) << ec.message();
            written = n;
            // This ends the whole test: cat sees the end of input and exits, which gives drain()
            // its eof and completes the wait. Without it io.run() would not return.
            writer->close();
        },
        asio::detached);
    asio::co_spawn(io, drain(*reader, output, sizes, end), asio::detached);
    asio::co_spawn(
        io, [&]() -> asio::awaitable<void> { status = co_await child->async_wait(io.get_executor(), asio::use_awaitable); },
        asio::detached);
    io.run();

    EXPECT_EQ(written, input.size());
    EXPECT_EQ(end, asio::error::eof);
    // EXPECT_TRUE on a comparison keeps a megabyte of text out of the failure message.
    EXPECT_TRUE(output == input) << "got " << output.size() << " of " << input.size() << " bytes";
    for (const auto size : sizes) {
        // A successful read is never empty, so callers need not treat an empty chunk as a hidden
        // end of input.
        EXPECT_GT(size, 0u);
        EXPECT_LE(size, PipeReader::default_chunk_size);
    }
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->success());
}

TEST_F(PipeIo, SmallChunksSplitIntoLines) {
    // The raw string leaves the backslashes for the shell's printf to interpret.
    SpawnSpec what = shell(R"(printf 'one\r\ntwo\n\nthree\r')");
    what.out = Stdio::pipe;
    auto child = spawn(what);
    ASSERT_TRUE(child);
    // With reads of at most 3 bytes, lines and CR LF pairs get cut. Full reads would give "one",
    // "\r\nt", "wo\n", "\nth", "ree", "\r".
    auto reader = PipeReader::open(io.get_executor(), child->take_stdout(), 3);
    ASSERT_TRUE(reader);
    std::vector<std::string> lines;
    LineSplitter splitter;
    asio::co_spawn(
        io,
        [&]() -> asio::awaitable<void> {
            for (;;) {
                auto [ec, chunk] = co_await reader->async_read_some(asio::as_tuple(asio::use_awaitable));
                if (ec) break;
                EXPECT_LE(chunk.size(), 3u);
                for (auto& line : splitter.feed(chunk)) lines.push_back(std::move(line));
            }
            // "three\r" has no line feed, so it comes out only here and keeps its CR.
            if (auto last = splitter.finish()) lines.push_back(std::move(*last));
        },
        asio::detached);
    io.run();
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "", "three\r"}));
    EXPECT_TRUE(child->wait());
}

TEST_F(PipeIo, CancelledReadLosesNoBytes) {
    auto [read_end, write_end] = bare_pipe();
    auto reader = PipeReader::open(io.get_executor(), std::move(read_end));
    ASSERT_TRUE(reader);
    asio::cancellation_signal cancel;
    std::optional<error_code> first;
    // The pipe is empty and `write_end` still open, so this read can finish neither with data nor
    // with eof, only by being cancelled.
    reader->async_read_some(asio::bind_cancellation_slot(
        cancel.slot(), [&](error_code ec, std::string chunk) {
            first = ec;
            EXPECT_TRUE(chunk.empty());
        }));
    asio::post(io, [&] { cancel.emit(asio::cancellation_type::terminal); });
    io.run();
    ASSERT_EQ(first, asio::error::operation_aborted);

    ASSERT_EQ(::write(write_end.get(), "abc", 3), 3);
    // Bytes already written stay readable after the write end closes, so the next read must give
    // "abc" without an error, ahead of any eof.
    write_end.reset();
    io.restart();
    std::string second;
    reader->async_read_some([&](error_code ec, std::string chunk) {
        EXPECT_FALSE(ec);
        second = chunk;
    });
    io.run();
    EXPECT_EQ(second, "abc");
}

TEST_F(PipeIo, WriteToAPipeWithoutReaderFails) {
    auto [read_end, write_end] = bare_pipe();
    // Closed before the write starts, so the write is certain to find no reader. With SIGPIPE
    // ignored this comes back as an error code.
    read_end.reset();
    auto writer = PipeWriter::open(io.get_executor(), std::move(write_end));
    ASSERT_TRUE(writer);
    std::optional<error_code> got;
    writer->async_write("lost", [&](error_code ec, std::size_t n) {
        got = ec;
        EXPECT_EQ(n, 0u);
    });
    io.run();
    EXPECT_EQ(got, asio::error::broken_pipe);
}

TEST_F(PipeIo, ClosingTheReaderAbortsItsPendingRead) {
    auto [read_end, write_end] = bare_pipe();
    auto reader = PipeReader::open(io.get_executor(), std::move(read_end));
    ASSERT_TRUE(reader);
    std::optional<error_code> got;
    reader->async_read_some([&](error_code ec, std::string) { got = ec; });
    // Runs once the read is pending. `write_end` stays open to the end of the test, so the
    // completion comes from close() and not from eof.
    asio::post(io, [&] { reader->close(); });
    io.run();
    EXPECT_EQ(got, asio::error::operation_aborted);
    EXPECT_FALSE(reader->is_open());
}

}  // namespace
}  // namespace vantrel::process
