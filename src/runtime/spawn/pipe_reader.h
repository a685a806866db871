// Reads a pipe (a child's stdout or stderr) on an Asio executor, one chunk at a time.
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

    // Takes over `fd` and makes it non-blocking.
    [[nodiscard]] static ErrorOr<PipeReader> open(asio::any_io_executor executor, UniqueFd fd,
                                                  std::size_t chunk_size = default_chunk_size);

    PipeReader(PipeReader&&) noexcept;
    PipeReader& operator=(PipeReader&&) noexcept;
    ~PipeReader();

    // Completes with void(boost::system::error_code, std::string): the next bytes, at
    // most the chunk size and never empty on success. The end of input is
    // asio::error::eof. Cancelling loses no bytes. The reader must outlive the
    // operation, and one read at a time.
    template <class CompletionToken>
    auto async_read_some(CompletionToken&& token) {
        return asio::async_initiate<CompletionToken, void(boost::system::error_code, std::string)>(
            [this](ReadHandler handler) { start_read(std::move(handler)); }, token);
    }

    // The bytes that are in the pipe already, read without waiting (the same results as a
    // read); nothing when the next bytes need a wait or the pipe is closed. Not while a read
    // is pending.
    [[nodiscard]] std::optional<std::tuple<boost::system::error_code, std::string>> try_read_some();

    // Closes the pipe; a pending read completes with operation_aborted.
    void close();
    [[nodiscard]] bool is_open() const;

private:
    using ReadHandler = asio::any_completion_handler<void(boost::system::error_code, std::string)>;
    struct Impl;
    explicit PipeReader(std::unique_ptr<Impl> impl) noexcept;
    void start_read(ReadHandler handler);

    std::unique_ptr<Impl> impl_;
};

}  // namespace vantrel::process
