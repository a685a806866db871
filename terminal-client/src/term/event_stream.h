// The terminal's asynchronous event stream: the decoded input bytes and the size after each
// SIGWINCH, on one channel.
//
//   auto stream = term::EventStream::open(executor);
//   auto event = co_await stream->next();   // an Event, or an error of the stream
#pragma once

#include <memory>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <unistd.h>

#include "runtime/task.h"
#include "term/event_source.h"

namespace tuiostrel::term {

class EventStream final : public EventSource {
public:
    // Starts reading `input_fd` and watching SIGWINCH, on tasks of `executor`; each SIGWINCH
    // gives a Resize with the size measured on `size_fd` (then `input_fd`, then COLUMNS and
    // LINES). When `input_fd` is a terminal, its device is opened anew for reading, so that the
    // non-blocking mode the reader needs stays off the descriptors the program writes to;
    // otherwise it is duplicated. The original descriptors stay open. A failure to set up
    // arrives as the stream's first error. Read errors and the end of the input are reported
    // once; reading then stops, while resizes go on being reported.
    static std::unique_ptr<EventStream> open(boost::asio::any_io_executor executor, int input_fd = STDIN_FILENO,
                                             int size_fd = STDOUT_FILENO);

    EventStream(const EventStream&) = delete;
    EventStream& operator=(const EventStream&) = delete;
    // Stops both tasks.
    ~EventStream() override;

    EventReceiver& events() override { return receiver_; }

    // The next event, or an error of the stream; an error too once the stream has ended.
    boost::asio::awaitable<EventOrError> next();

private:
    EventStream(EventReceiver receiver, vantrel::rt::TaskHandle<void> reader, vantrel::rt::TaskHandle<void> resizes);

    EventReceiver receiver_;
    vantrel::rt::TaskHandle<void> reader_;
    vantrel::rt::TaskHandle<void> resizes_;
};

}  // namespace tuiostrel::term
