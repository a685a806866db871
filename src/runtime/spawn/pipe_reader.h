// Reads a pipe (a child's stdout or stderr) on an Asio executor: in chunks, or one line at a
// time. A line is the bytes up to a line feed, without it and without a carriage return right
// before it; a last line without a line feed still comes out before the end. The bytes are
// handed over as they are: whether they must be UTF-8 is the caller's business. A reader is
// read either in chunks or in lines, one read at a time.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/system/error_code.hpp>

#include "base/error.h"
#include "base/fs/unique_fd.h"

namespace vantrel::process {

namespace asio = boost::asio;

class PipeReader {
public:
    static constexpr std::size_t default_chunk_size = 4096;

    // Takes over `fd` and makes it non-blocking; reads at most `chunk_size` bytes at a time.
    [[nodiscard]] static ErrorOr<PipeReader> open(asio::any_io_executor executor, UniqueFd fd,
                                                  std::size_t chunk_size = default_chunk_size);

    PipeReader(PipeReader&&) noexcept;
    PipeReader& operator=(PipeReader&&) noexcept;
    ~PipeReader();

    // Completes with void(boost::system::error_code, std::string): the next bytes, at
    // most the chunk size and never empty on success. The end of input is
    // asio::error::eof. Cancelling loses no bytes. The reader must outlive the
    // operation.
    template <class CompletionToken>
    auto async_read_some(CompletionToken&& token) {
        return asio::async_initiate<CompletionToken, void(boost::system::error_code, std::string)>(
            [this](ReadHandler handler) { start_read(std::move(handler)); }, token);
    }

    // The bytes that are in the pipe already, read without waiting (the same results as a
    // read); nothing when the next bytes need a wait or the pipe is closed. Not while a read
    // is pending.
    [[nodiscard]] std::optional<std::tuple<boost::system::error_code, std::string>> try_read_some();

    // Completes with void(boost::system::error_code, std::string): the next line. The end of
    // input is asio::error::eof (again on every later call). Cancelling (also from a select
    // that another event won) loses nothing: bytes already read stay for the next call. The
    // reader must outlive the operation.
    template <class CompletionToken>
    auto async_read_line(CompletionToken&& token) {
        return asio::async_initiate<CompletionToken, void(boost::system::error_code, std::string)>(
            [this](ReadHandler handler) { start_read_line(std::move(handler)); }, token);
    }

    // The next line if it can be had without waiting: taken by an earlier read (a read takes
    // many lines at once) or in the pipe already; asio::error::eof when the input has ended
    // and every line is out; nothing when the next line needs a wait. Not while a read is
    // pending. A reader that also waits for other events takes only so many lines this way
    // before it waits for them too: the child may write without end.
    [[nodiscard]] std::optional<std::tuple<boost::system::error_code, std::string>> try_read_line();

    // Closes the pipe; a pending read completes with operation_aborted.
    void close();
    [[nodiscard]] bool is_open() const;

    struct Impl;  // the reader's state, which its read operations work on

private:
    using ReadHandler = asio::any_completion_handler<void(boost::system::error_code, std::string)>;
    explicit PipeReader(std::unique_ptr<Impl> impl) noexcept;
    void start_read(ReadHandler handler);
    void start_read_line(ReadHandler handler);

    std::unique_ptr<Impl> impl_;
};

}  // namespace vantrel::process
