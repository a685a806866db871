// PipeReader on bare pipes: lines that come in pieces, reads that are cancelled while
// they wait or once a line has been taken, and lines taken without a wait.
#include "runtime/spawn/pipe_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <gtest/gtest.h>

namespace vantrel::process {
namespace {

namespace asio = boost::asio;
using boost::system::error_code;

class PipeReaderLines : public ::testing::Test {
protected:
    void SetUp() override {
        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        write_end = UniqueFd(fds[1]);
        // A small read size, so that lines span reads.
        auto opened = PipeReader::open(io.get_executor(), UniqueFd(fds[0]), 4);
        ASSERT_TRUE(opened);
        reader.emplace(std::move(*opened));
    }

    void put(std::string_view bytes) {
        ASSERT_EQ(::write(write_end.get(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // The outcome of one read, once the io_context has run out of work.
    std::pair<error_code, std::string> read_line() {
        std::optional<std::pair<error_code, std::string>> got;
        reader->async_read_line([&](error_code ec, std::string line) { got.emplace(ec, std::move(line)); });
        io.restart();
        io.run();
        EXPECT_TRUE(got);
        return got.value_or(std::pair{error_code(asio::error::timed_out), std::string()});
    }

    asio::io_context io;
    UniqueFd write_end;
    std::optional<PipeReader> reader;
};

TEST_F(PipeReaderLines, GathersLinesAcrossReadsAndGivesTheEndOnEveryLaterCall) {
    put("first line\r\nsecond\rline\nlast");
    write_end.reset();
    EXPECT_EQ(read_line(), std::pair(error_code{}, std::string("first line")));
    EXPECT_EQ(read_line(), std::pair(error_code{}, std::string("second\rline")));
    EXPECT_EQ(read_line(), std::pair(error_code{}, std::string("last")));
    EXPECT_EQ(read_line().first, asio::error::eof);
    EXPECT_EQ(read_line().first, asio::error::eof);
}

TEST_F(PipeReaderLines, ACancelledReadLosesNothing) {
    put("par");  // a line begun, not ended: the read takes these bytes and waits for more
    asio::cancellation_signal cancel;
    std::optional<error_code> first;
    reader->async_read_line(asio::bind_cancellation_slot(
        cancel.slot(), [&](error_code ec, std::string line) {
            first = ec;
            EXPECT_TRUE(line.empty());
        }));
    io.poll();
    cancel.emit(asio::cancellation_type::terminal);
    io.run();
    ASSERT_EQ(first, asio::error::operation_aborted);

    put("tial\nnext\n");
    EXPECT_EQ(read_line(), std::pair(error_code{}, std::string("partial")));
    EXPECT_EQ(read_line(), std::pair(error_code{}, std::string("next")));
}

TEST_F(PipeReaderLines, TakesTheLinesThatAreThereWithoutAWait) {
    EXPECT_FALSE(reader->try_read_line()) << "nothing written yet";
    put("one\ntw");
    EXPECT_EQ(reader->try_read_line(), std::tuple(error_code{}, std::string("one")));
    EXPECT_FALSE(reader->try_read_line()) << "half a line";
    put("o\n");
    EXPECT_EQ(read_line(), std::pair(error_code{}, std::string("two")));
    write_end.reset();
    EXPECT_EQ(reader->try_read_line(), std::tuple(error_code(asio::error::eof), std::string()));
}

TEST_F(PipeReaderLines, ClosingAbortsAPendingRead) {
    std::optional<error_code> got;
    reader->async_read_line([&](error_code ec, std::string) { got = ec; });
    asio::post(io, [&] { reader->close(); });
    io.run();
    EXPECT_EQ(got, asio::error::operation_aborted);
}

}  // namespace
}  // namespace vantrel::process
