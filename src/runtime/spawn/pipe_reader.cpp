#include "runtime/spawn/pipe_reader.h"

#include <unistd.h>

#include <cerrno>

#include <boost/asio/buffer.hpp>
#include <boost/asio/cancellation_state.hpp>
#include <boost/asio/compose.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>

#include "runtime/spawn/pipe_descriptor.h"

namespace vantrel::process {

using boost::system::error_code;

struct PipeReader::Impl {
    asio::posix::stream_descriptor descriptor;
    std::size_t chunk_size;
};

namespace {

class ReadOp {
public:
    ReadOp(asio::posix::stream_descriptor& descriptor, std::size_t chunk_size)
        : descriptor_(descriptor), buffer_(std::make_unique<std::string>(chunk_size, '\0')) {}

    template <class Self>
    void operator()(Self& self) {
        // A reactor read takes no bytes before it completes, so any cancellation is safe.
        self.reset_cancellation_state(asio::enable_total_cancellation());
        descriptor_.async_read_some(asio::buffer(*buffer_), std::move(self));
    }

    template <class Self>
    void operator()(Self& self, error_code ec, std::size_t n) {
        buffer_->resize(ec ? 0 : n);
        self.complete(ec, std::move(*buffer_));
    }

private:
    asio::posix::stream_descriptor& descriptor_;
    std::unique_ptr<std::string> buffer_;  // stays put while the op itself moves
};

}  // namespace

ErrorOr<PipeReader> PipeReader::open(asio::any_io_executor executor, UniqueFd fd, std::size_t chunk_size) {
    auto descriptor = TRY(adopt_pipe_end(std::move(executor), std::move(fd)));
    auto impl = std::make_unique<Impl>(Impl{std::move(descriptor), chunk_size ? chunk_size : 1});
    return PipeReader(std::move(impl));
}

PipeReader::PipeReader(std::unique_ptr<Impl> impl) noexcept : impl_(std::move(impl)) {}
PipeReader::PipeReader(PipeReader&&) noexcept = default;
PipeReader& PipeReader::operator=(PipeReader&&) noexcept = default;
PipeReader::~PipeReader() = default;

void PipeReader::start_read(ReadHandler handler) {
    asio::async_compose<ReadHandler, void(error_code, std::string)>(
        ReadOp(impl_->descriptor, impl_->chunk_size), handler, impl_->descriptor);
}

std::optional<std::tuple<error_code, std::string>> PipeReader::try_read_some() {
    if (!is_open()) return std::nullopt;
    std::string chunk(impl_->chunk_size, '\0');
    for (;;) {
        // The descriptor is non-blocking: a pipe without bytes answers at once.
        const ssize_t n = ::read(impl_->descriptor.native_handle(), chunk.data(), chunk.size());
        if (n > 0) {
            chunk.resize(static_cast<std::size_t>(n));
            return std::tuple{error_code{}, std::move(chunk)};
        }
        if (n == 0) return std::tuple{error_code(asio::error::eof), std::string{}};
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return std::nullopt;
        return std::tuple{error_code(errno, boost::system::system_category()), std::string{}};
    }
}

void PipeReader::close() {
    if (!impl_) return;
    error_code ignored;
    impl_->descriptor.close(ignored);
}

bool PipeReader::is_open() const { return impl_ && impl_->descriptor.is_open(); }

}  // namespace vantrel::process
