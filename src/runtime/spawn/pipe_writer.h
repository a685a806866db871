// Writes to a pipe (a child's stdin) on an Asio executor, and closes it to signal the
// end of input. The program must ignore SIGPIPE (ours do): a write to a pipe whose
// reader is gone then fails with EPIPE instead of ending the program.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/system/error_code.hpp>

#include "base/error.h"
#include "base/fs/unique_fd.h"

namespace vantrel::process {

namespace asio = boost::asio;

class PipeWriter {
public:
    // Takes over `fd` and makes it non-blocking.
    [[nodiscard]] static ErrorOr<PipeWriter> open(asio::any_io_executor executor, UniqueFd fd);

    PipeWriter(PipeWriter&&) noexcept;
    PipeWriter& operator=(PipeWriter&&) noexcept;
    ~PipeWriter();

    // Writes all of `bytes` (the operation keeps them). Completes with
    // void(boost::system::error_code, std::size_t written); on an error or cancellation
    // `written` says how much went through. The writer must outlive the operation.
    template <class CompletionToken>
    auto async_write(std::string bytes, CompletionToken&& token) {
        return asio::async_initiate<CompletionToken, void(boost::system::error_code, std::size_t)>(
            [this](WriteHandler handler, std::string data) { start_write(std::move(data), std::move(handler)); },
            token, std::move(bytes));
    }

    // Closes the pipe: the reader sees the end of input. A pending write completes
    // with operation_aborted.
    void close();
    [[nodiscard]] bool is_open() const;

private:
    using WriteHandler = asio::any_completion_handler<void(boost::system::error_code, std::size_t)>;
    struct Impl;
    explicit PipeWriter(std::unique_ptr<Impl> impl) noexcept;
    void start_write(std::string bytes, WriteHandler handler);

    std::unique_ptr<Impl> impl_;
};

}  // namespace vantrel::process
