#include "runtime/spawn/pipe_line_reader.h"

#include <utility>

#include <boost/asio/append.hpp>
#include <boost/asio/cancellation_state.hpp>
#include <boost/asio/compose.hpp>
#include <boost/asio/post.hpp>

#include "runtime/spawn/line_splitter.h"
#include "runtime/spawn/pipe_reader.h"

namespace vantrel::process {

using boost::system::error_code;

// The bytes read and not handed out yet wait in `lines`: complete lines, then the start of
// the next one.
struct PipeLineReader::Impl {
    asio::any_io_executor executor;
    PipeReader reader;
    LineSplitter lines;
    bool ended = false;  // the end of input was read

    // The next complete line (the last one at the end of input), if there is one.
    std::optional<std::string> next_line() {
        if (auto line = lines.next_line()) return line;
        if (ended) return lines.finish();  // kept as it is, also a carriage return at its end
        return std::nullopt;
    }

    [[nodiscard]] bool has_line() const { return (ended && lines.size() > 0) || lines.has_line(); }

    // What a read gave: its bytes, the end of input, or the failure to hand on.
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
            asio::post(executor, asio::append(std::move(self), error_code{}, std::string{}));
            return;
        }
        read_some(self);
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
        read_some(self);
    }

private:
    // A cancelled pipe read takes no bytes, so it loses nothing.
    template <class Self>
    void read_some(Self& self) {
        impl_.reader.async_read_some(std::move(self));
    }

    PipeLineReader::Impl& impl_;
};

}  // namespace

ErrorOr<PipeLineReader> PipeLineReader::open(asio::any_io_executor executor, UniqueFd fd, std::size_t buffer_size) {
    auto reader = TRY(PipeReader::open(executor, std::move(fd), buffer_size));
    return PipeLineReader(std::make_unique<Impl>(Impl{std::move(executor), std::move(reader)}));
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
        auto read = impl_->reader.try_read_some();
        if (!read) return std::nullopt;
        auto& [ec, chunk] = *read;
        if (auto failed = impl_->take(ec, chunk)) return std::tuple{failed, std::string{}};
    }
}

void PipeLineReader::close() {
    if (impl_) impl_->reader.close();
}

}  // namespace vantrel::process
