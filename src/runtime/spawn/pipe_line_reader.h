// Reads a pipe (a child's stdout or stderr) on an Asio executor one line at a time: the bytes
// up to a line feed, without it and without a carriage return right before it; a last line
// without a line feed still comes out before the end. The bytes are handed over as they are:
// whether they must be UTF-8 is the caller's business.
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

class PipeLineReader {
public:
    static constexpr std::size_t default_buffer_size = 8192;

    // Takes over `fd` and makes it non-blocking; reads at most `buffer_size` bytes at a time.
    [[nodiscard]] static ErrorOr<PipeLineReader> open(asio::any_io_executor executor, UniqueFd fd,
                                                      std::size_t buffer_size = default_buffer_size);

    PipeLineReader(PipeLineReader&&) noexcept;
    PipeLineReader& operator=(PipeLineReader&&) noexcept;
    ~PipeLineReader();

    // Completes with void(boost::system::error_code, std::string): the next line. The end of
    // input is asio::error::eof (again on every later call). Cancelling (also from a select
    // that another event won) loses nothing: bytes already read stay for the next call. The
    // reader must outlive the operation, and one read at a time.
    template <class CompletionToken>
    auto async_read_line(CompletionToken&& token) {
        return asio::async_initiate<CompletionToken, void(boost::system::error_code, std::string)>(
            [this](LineHandler handler) { start_read(std::move(handler)); }, token);
    }

    // The next line if it can be had without waiting: taken by an earlier read (a read takes
    // many lines at once) or in the pipe already; asio::error::eof when the input has ended
    // and every line is out; nothing when the next line needs a wait. Not while a read is
    // pending. A reader that also waits for other events takes only so many lines this way
    // before it waits for them too: the child may write without end.
    [[nodiscard]] std::optional<std::tuple<boost::system::error_code, std::string>> try_read_line();

    // Closes the pipe; a pending read completes with operation_aborted.
    void close();

    struct Impl;  // the reader's state, which its read operation works on

private:
    using LineHandler = asio::any_completion_handler<void(boost::system::error_code, std::string)>;
    explicit PipeLineReader(std::unique_ptr<Impl> impl) noexcept;
    void start_read(LineHandler handler);

    std::unique_ptr<Impl> impl_;
};

}  // namespace vantrel::process
