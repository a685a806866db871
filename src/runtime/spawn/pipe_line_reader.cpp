#include "runtime/spawn/pipe_line_reader.h"

#include <deque>
#include <utility>

#include <boost/asio/append.hpp>
#include <boost/asio/cancellation_state.hpp>
#include <boost/asio/compose.hpp>
#include <boost/asio/post.hpp>

#include "runtime/spawn/line_splitter.h"
#include "runtime/spawn/pipe_reader.h"

namespace vantrel::process {

using boost::system::error_code;

struct PipeLineReader::Impl {
    asio::any_io_executor executor;
    PipeReader reader;
    LineSplitter splitter;
    std::deque<std::string> lines;  // complete lines not handed out yet
    bool ended = false;             // the end of input was read

    void take(std::string_view chunk) {
        for (auto& line : splitter.feed(chunk)) lines.push_back(std::move(line));
    }
    void end() {
        ended = true;
        if (auto last = splitter.finish()) lines.push_back(std::move(*last));
    }
};

namespace {

class ReadLineOp {
public:
    explicit ReadLineOp(PipeLineReader::Impl& impl) : impl_(impl) {}

    template <class Self>
    void operator()(Self& self) {
        // Nothing is lost to a cancellation: a chunk read lives in the reader, not in this op.
        self.reset_cancellation_state(asio::enable_total_cancellation());
        if (!impl_.lines.empty() || impl_.ended) {
            // Never complete inside the initiating call; the completion still reaches the
            // caller through its own executor.
            auto executor = self.get_io_executor();  // taken before `self` moves
            asio::post(executor, asio::append(std::move(self), error_code{}, std::string{}));
            return;
        }
        impl_.reader.async_read_some(std::move(self));
    }

    template <class Self>
    void operator()(Self& self, error_code ec, std::string chunk) {
        if (ec == asio::error::eof) {
            impl_.end();
        } else if (ec) {
            self.complete(ec, std::string{});
            return;
        } else {
            impl_.take(chunk);
        }
        if (!impl_.lines.empty()) {
            std::string line = std::move(impl_.lines.front());
            impl_.lines.pop_front();
            self.complete(error_code{}, std::move(line));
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
        impl_.reader.async_read_some(std::move(self));
    }

private:
    PipeLineReader::Impl& impl_;
};

}  // namespace

ErrorOr<PipeLineReader> PipeLineReader::open(asio::any_io_executor executor, UniqueFd fd, std::size_t buffer_size) {
    PipeReader reader = TRY(PipeReader::open(executor, std::move(fd), buffer_size));
    return PipeLineReader(std::make_unique<Impl>(Impl{std::move(executor), std::move(reader), {}, {}, false}));
}

PipeLineReader::PipeLineReader(std::unique_ptr<Impl> impl) noexcept : impl_(std::move(impl)) {}
PipeLineReader::PipeLineReader(PipeLineReader&&) noexcept = default;
PipeLineReader& PipeLineReader::operator=(PipeLineReader&&) noexcept = default;
PipeLineReader::~PipeLineReader() = default;

void PipeLineReader::start_read(LineHandler handler) {
    asio::async_compose<LineHandler, void(error_code, std::string)>(ReadLineOp(*impl_), handler,
                                                                         impl_->executor);
}

void PipeLineReader::close() {
    if (impl_) impl_->reader.close();
}

}  // namespace vantrel::process
