/*
 * Sends whole byte strings down a pipe as composed Asio operations. Opening adopts the descriptor
 * into a heap-held state; each write then moves its bytes into an operation that refers to that
 * state's descriptor, and closing the descriptor is what ends the stream for the reader.
 */
#include "runtime/spawn/pipe_writer.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/compose.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>

#include "runtime/spawn/pipe_descriptor.h"
#include <boost/asio/write.hpp>

namespace vantrel::process {

using boost::system::error_code;

struct PipeWriter::Impl {
    asio::posix::stream_descriptor descriptor;
};

namespace {

class WriteOp {
public:
    WriteOp(asio::posix::stream_descriptor& descriptor, std::string bytes)
        : descriptor_(descriptor), bytes_(std::make_unique<std::string>(std::move(bytes))) {}

    template <class Self>
    void operator()(Self& self) {
        // async_write repeats partial writes until every byte is through or one fails, so the
        // overload below runs once, with the total: 10 bytes taken as 4 and 6 give 10.
        asio::async_write(descriptor_, asio::buffer(*bytes_), std::move(self));
    }

    template <class Self>
    void operator()(Self& self, error_code ec, std::size_t written) {
        self.complete(ec, written);
    }

private:
    asio::posix::stream_descriptor& descriptor_;
    std::unique_ptr<std::string> bytes_;  // stays put while the op itself moves
};

}  // namespace

ErrorOr<PipeWriter> PipeWriter::open(asio::any_io_executor executor, UniqueFd fd) {
    auto descriptor = TRY(adopt_pipe_end(std::move(executor), std::move(fd)));
    auto impl = std::make_unique<Impl>(Impl{std::move(descriptor)});
    return PipeWriter(std::move(impl));
}

PipeWriter::PipeWriter(std::unique_ptr<Impl> impl) noexcept : impl_(std::move(impl)) {}
PipeWriter::PipeWriter(PipeWriter&&) noexcept = default;
PipeWriter& PipeWriter::operator=(PipeWriter&&) noexcept = default;
PipeWriter::~PipeWriter() = default;

// Needs a writer that was not moved from: `impl_` is dereferenced unchecked, unlike in close() and
// is_open().
void PipeWriter::start_write(std::string bytes, WriteHandler handler) {
    asio::async_compose<WriteHandler, void(error_code, std::size_t)>(
        WriteOp(impl_->descriptor, std::move(bytes)), handler, impl_->descriptor);
}

void PipeWriter::close() {
    if (!impl_) return;
    error_code ignored;
    impl_->descriptor.close(ignored);
}

bool PipeWriter::is_open() const { return impl_ && impl_->descriptor.is_open(); }

}  // namespace vantrel::process
