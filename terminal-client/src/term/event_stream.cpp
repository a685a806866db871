/*
 * Turns terminal input and SIGWINCH into one stream of events. open() starts up to two tasks, one
 * that reads bytes and runs them through an InputParser and one that measures the terminal after a
 * resize signal, and both send into the same unbounded channel. next() takes from the receiving
 * end. Failures travel through that channel as values, so open() returns a stream even when part
 * of its setup failed.
 */
#include "term/event_stream.h"

#include <array>
#include <cerrno>
#include <csignal>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <fcntl.h>

#include "term/input_parser.h"
#include "term/terminal_size.h"

namespace tuiostrel::term {

namespace asio = boost::asio;

namespace {

// Only system category values are errno numbers; a code of another category would name the wrong
// error if read as one, so it keeps just its message text.
vantrel::Error error_of(const boost::system::error_code& ec) {
    if (ec.category() == boost::system::system_category()) return vantrel::Error::from_errno(ec.value());
    return vantrel::Error(ec.message());
}

// A descriptor of its own for reading the input: the terminal device opened anew (a separate
// open file description, so its non-blocking mode does not reach standard output), else a
// duplicate. -1 with errno on failure.
int open_for_reading(int fd) {
    if (::isatty(fd)) {
        std::array<char, 256> name{};
        if (::ttyname_r(fd, name.data(), name.size()) == 0) {
            // O_NOCTTY keeps this open from making the device the controlling terminal. When the
            // name or the open fails, control falls through to the duplicate.
            int own = ::open(name.data(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
            if (own >= 0) return own;
        }
    }
    return ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

// The coroutine owns input by value, so the descriptor closes when the task's frame goes away. The
// parser lives across reads, because a sequence may be split between two of them.
asio::awaitable<void> read_input(asio::posix::stream_descriptor input, EventSender out) {
    InputParser parser;
    std::array<char, 4096> buffer{};
    for (;;) {
        auto [ec, n] = co_await input.async_read_some(asio::buffer(buffer), asio::as_tuple(asio::use_awaitable));
        if (ec == asio::error::operation_aborted) co_return;
        if (ec == asio::error::eof) {
            out.send(vantrel::make_error("the terminal input ended"));
            co_return;
        }
        if (ec) {
            out.send(vantrel::make_error(vantrel::Error("reading the terminal input failed", error_of(ec))));
            co_return;
        }
        for (auto& event : parser.feed(std::string_view(buffer.data(), n))) {
            if (!out.send(std::move(event))) co_return;
        }
    }
}

asio::awaitable<void> watch_resizes(std::unique_ptr<asio::signal_set> signals, int size_fd, int input_fd,
                                    EventSender out) {
    for (;;) {
        auto [error, signal] = co_await signals->async_wait(asio::as_tuple(asio::use_awaitable));
        if (error) co_return;
        // The signal carries no size, so it is measured now; a failed measurement is sent as an
        // error and the loop waits for the next signal.
        auto size = query_terminal_size(size_fd, input_fd);
        bool sent = size ? out.send(Resize{size->width, size->height}) : out.send(std::unexpected(size.error()));
        if (!sent) co_return;
    }
}

}  // namespace

std::unique_ptr<EventStream> EventStream::open(asio::any_io_executor executor, int input_fd, int size_fd) {
    auto [sender, receiver] = vantrel::rt::unbounded_channel<EventOrError>();
    vantrel::rt::TaskHandle<void> reader;
    boost::system::error_code ec;
    int fd = open_for_reading(input_fd);
    if (fd < 0) {
        sender.send(vantrel::make_error(vantrel::Error::from_errno_with_context(errno, "opening the terminal input")));
    } else {
        asio::posix::stream_descriptor input(executor);
        input.assign(fd, ec);
        // A failed assign() leaves fd without an owner, so it is closed here.
        if (ec) {
            ::close(fd);
            sender.send(vantrel::make_error(vantrel::Error("opening the terminal input", error_of(ec))));
        } else {
            // The reader gets a copy of the sender, since the code below still needs one for
            // errors and for the resize task.
            reader = vantrel::rt::spawn(executor, read_input(std::move(input), sender));
        }
    }
    // Registered before open() returns, so no SIGWINCH after it is missed.
    auto signals = std::make_unique<asio::signal_set>(executor);
    boost::system::error_code signal_ec;
    signals->add(SIGWINCH, signal_ec);
    vantrel::rt::TaskHandle<void> resizes;
    if (signal_ec) {
        sender.send(vantrel::make_error(vantrel::Error("watching the terminal size failed", error_of(signal_ec))));
    } else {
        resizes = vantrel::rt::spawn(executor, watch_resizes(std::move(signals), size_fd, input_fd, std::move(sender)));
    }
    return std::unique_ptr<EventStream>(new EventStream(std::move(receiver), std::move(reader), std::move(resizes)));
}

EventStream::EventStream(EventReceiver receiver, vantrel::rt::TaskHandle<void> reader,
                         vantrel::rt::TaskHandle<void> resizes)
    : receiver_(std::move(receiver)), reader_(std::move(reader)), resizes_(std::move(resizes)) {}

EventStream::~EventStream() {
    reader_.abort();
    resizes_.abort();
}

asio::awaitable<EventOrError> EventStream::next() {
    auto [ec, value] = co_await receiver_.async_receive(asio::as_tuple(asio::use_awaitable));
    // An empty value is what marks the end here; ec is not looked at.
    if (value) co_return std::move(*value);
    co_return vantrel::make_error("the terminal's event stream has ended");
}

}  // namespace tuiostrel::term
