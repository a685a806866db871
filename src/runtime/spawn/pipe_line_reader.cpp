#include "runtime/spawn/pipe_line_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include <boost/asio/append.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/cancellation_state.hpp>
#include <boost/asio/compose.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>

#include "runtime/spawn/pipe_descriptor.h"

namespace vantrel::process {

using boost::system::error_code;

// The bytes read and not handed out yet live in `data` from `start` on: complete lines, then
// the start of the next one. Each read appends at most `read_size` bytes right into `data`.
struct PipeLineReader::Impl {
    asio::any_io_executor executor;
    asio::posix::stream_descriptor descriptor;
    std::size_t read_size;
    std::string data;
    std::size_t start = 0;
    bool ended = false;  // the end of input was read

    // The next complete line (the last one at the end of input), if there is one.
    std::optional<std::string> next_line() {
        const char* from = data.data() + start;
        const std::size_t left = data.size() - start;
        const auto* lf = static_cast<const char*>(std::memchr(from, '\n', left));
        if (lf == nullptr) {
            if (!ended || left == 0) return std::nullopt;
            start = data.size();
            return std::string(from, left);  // kept as it is, also a carriage return at its end
        }
        std::size_t length = static_cast<std::size_t>(lf - from);
        start += length + 1;
        if (length > 0 && from[length - 1] == '\r') --length;
        return std::string(from, length);
    }

    [[nodiscard]] bool has_line() const {
        const std::size_t left = data.size() - start;
        return (ended && left > 0) || std::memchr(data.data() + start, '\n', left) != nullptr;
    }

    // Room for the next read at the end of `data`, once what was handed out is dropped.
    asio::mutable_buffer room() {
        data.erase(0, start);
        start = 0;
        const std::size_t kept = data.size();
        data.resize(kept + read_size);
        return asio::buffer(data.data() + kept, read_size);
    }
    // After a read into room(): `n` bytes came.
    void filled(std::size_t n) { data.resize(data.size() - read_size + n); }
};

namespace {

class ReadLineOp {
public:
    explicit ReadLineOp(PipeLineReader::Impl& impl) : impl_(impl) {}

    template <class Self>
    void operator()(Self& self) {
        // Nothing is lost to a cancellation: the bytes read live in the reader, not in this op.
        self.reset_cancellation_state(asio::enable_total_cancellation());
        if (impl_.has_line() || impl_.ended) {
            // Never complete inside the initiating call; the completion still reaches the
            // caller through its own executor.
            auto executor = self.get_io_executor();  // taken before `self` moves
            asio::post(executor, asio::append(std::move(self), error_code{}, std::size_t{0}));
            return;
        }
        read_some(self);
    }

    template <class Self>
    void operator()(Self& self, error_code ec, std::size_t n) {
        if (reading_) {
            reading_ = false;
            impl_.filled(ec ? 0 : n);
        }
        if (ec == asio::error::eof) {
            impl_.ended = true;
        } else if (ec) {
            self.complete(ec, std::string{});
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
        read_some(self);
    }

private:
    // A reactor read takes no bytes before it completes, so a cancelled one loses nothing.
    template <class Self>
    void read_some(Self& self) {
        reading_ = true;
        impl_.descriptor.async_read_some(impl_.room(), std::move(self));
    }

    PipeLineReader::Impl& impl_;
    bool reading_ = false;
};

}  // namespace

ErrorOr<PipeLineReader> PipeLineReader::open(asio::any_io_executor executor, UniqueFd fd, std::size_t buffer_size) {
    auto descriptor = TRY(adopt_pipe_end(executor, std::move(fd)));
    auto impl = std::make_unique<Impl>(Impl{std::move(executor), std::move(descriptor), buffer_size ? buffer_size : 1});
    impl->data.reserve(2 * impl->read_size);
    return PipeLineReader(std::move(impl));
}

PipeLineReader::PipeLineReader(std::unique_ptr<Impl> impl) noexcept : impl_(std::move(impl)) {}
PipeLineReader::PipeLineReader(PipeLineReader&&) noexcept = default;
PipeLineReader& PipeLineReader::operator=(PipeLineReader&&) noexcept = default;
PipeLineReader::~PipeLineReader() = default;

void PipeLineReader::start_read(LineHandler handler) {
    asio::async_compose<LineHandler, void(error_code, std::string)>(ReadLineOp(*impl_), handler, impl_->executor);
}

std::optional<std::tuple<error_code, std::string>> PipeLineReader::try_read_line() {
    for (;;) {
        if (auto line = impl_->next_line()) return std::tuple{error_code{}, std::move(*line)};
        if (impl_->ended) return std::tuple{error_code(asio::error::eof), std::string{}};
        if (!impl_->descriptor.is_open()) return std::nullopt;
        // Bytes that are in the pipe already are taken at once: the descriptor is non-blocking.
        const auto room = impl_->room();
        const ssize_t n = ::read(impl_->descriptor.native_handle(), room.data(), room.size());
        const int error = errno;
        impl_->filled(n > 0 ? static_cast<std::size_t>(n) : 0);
        if (n == 0) {
            impl_->ended = true;
        } else if (n < 0 && (error == EAGAIN || error == EWOULDBLOCK)) {
            return std::nullopt;
        } else if (n < 0 && error != EINTR) {
            return std::tuple{error_code(error, boost::system::system_category()), std::string{}};
        }
    }
}

void PipeLineReader::close() {
    if (!impl_) return;
    error_code ignored;
    impl_->descriptor.close(ignored);
}

}  // namespace vantrel::process
