#include "runtime/spawn/pipe_reader.h"

#include <unistd.h>

#include <cerrno>
#include <utility>

#include <boost/asio/append.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/cancellation_state.hpp>
#include <boost/asio/compose.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/post.hpp>

#include "runtime/spawn/line_splitter.h"
#include "runtime/spawn/pipe_descriptor.h"

namespace vantrel::process {

using boost::system::error_code;

// Line reads keep the bytes read and not handed out yet in `lines`: complete lines, then the
// start of the next one.
struct PipeReader::Impl {
    asio::posix::stream_descriptor descriptor;
    std::size_t chunk_size;
    LineSplitter lines;
    bool ended = false;  // a line read met the end of input

    // The bytes in the pipe already, without waiting; nothing when they need a wait.
    std::optional<std::tuple<error_code, std::string>> read_now() {
        std::string chunk(chunk_size, '\0');
        for (;;) {
            // The descriptor is non-blocking: a pipe without bytes answers at once.
            const ssize_t n = ::read(descriptor.native_handle(), chunk.data(), chunk.size());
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

    // The next complete line (the last one at the end of input), if there is one.
    std::optional<std::string> next_line() {
        if (auto line = lines.next_line()) return line;
        if (ended) return lines.finish();  // kept as it is, also a carriage return at its end
        return std::nullopt;
    }

    [[nodiscard]] bool has_line() const { return (ended && lines.size() > 0) || lines.has_line(); }

    // What a read for lines gave: its bytes, the end of input, or the failure to hand on.
    error_code take(error_code ec, const std::string& chunk) {
        if (ec == asio::error::eof) {
            ended = true;
            return {};
        }
        if (!ec) lines.append(chunk);
        return ec;
    }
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

template <class Handler>
void read_chunk(PipeReader::Impl& impl, Handler handler) {
    asio::async_compose<Handler, void(error_code, std::string)>(ReadOp(impl.descriptor, impl.chunk_size),
                                                                 handler, impl.descriptor);
}

class ReadLineOp {
public:
    explicit ReadLineOp(PipeReader::Impl& impl) : impl_(impl) {}

    template <class Self>
    void operator()(Self& self) {
        // Nothing is lost to a cancellation: the bytes read live in the reader, not in this op.
        self.reset_cancellation_state(asio::enable_total_cancellation());
        if (impl_.has_line() || impl_.ended) {
            // Never complete inside the initiating call; the completion still reaches the
            // caller through its own executor.
            auto executor = self.get_io_executor();  // taken before `self` moves
            asio::post(executor, asio::append(std::move(self), error_code{}, std::string{}));
            return;
        }
        // A cancelled pipe read takes no bytes, so it loses nothing.
        read_chunk(impl_, std::move(self));
    }

    template <class Self>
    void operator()(Self& self, error_code ec, std::string chunk) {
        if (auto failed = impl_.take(ec, chunk)) {
            self.complete(failed, std::string{});
            return;
        }
        if (auto line = impl_.next_line()) {
            self.complete(error_code{}, std::move(*line));
            return;
        }
        if (impl_.ended) {
            self.complete(asio::error::eof, std::string{});
            return;
        }
        if (self.cancelled() != asio::cancellation_type::none) {
            self.complete(asio::error::operation_aborted, std::string{});
            return;
        }
        read_chunk(impl_, std::move(self));
    }

private:
    PipeReader::Impl& impl_;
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

void PipeReader::start_read(ReadHandler handler) { read_chunk(*impl_, std::move(handler)); }

void PipeReader::start_read_line(ReadHandler handler) {
    asio::async_compose<ReadHandler, void(error_code, std::string)>(ReadLineOp(*impl_), handler, impl_->descriptor);
}

std::optional<std::tuple<error_code, std::string>> PipeReader::try_read_some() {
    if (!is_open()) return std::nullopt;
    return impl_->read_now();
}

std::optional<std::tuple<error_code, std::string>> PipeReader::try_read_line() {
    for (;;) {
        if (auto line = impl_->next_line()) return std::tuple{error_code{}, std::move(*line)};
        if (impl_->ended) return std::tuple{error_code(asio::error::eof), std::string{}};
        auto read = try_read_some();
        if (!read) return std::nullopt;
        auto& [ec, chunk] = *read;
        if (auto failed = impl_->take(ec, chunk)) return std::tuple{failed, std::string{}};
    }
}

void PipeReader::close() {
    if (!impl_) return;
    error_code ignored;
    impl_->descriptor.close(ignored);
}

bool PipeReader::is_open() const { return impl_ && impl_->descriptor.is_open(); }

}  // namespace vantrel::process
