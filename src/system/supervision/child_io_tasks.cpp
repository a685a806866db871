/*
 * Moves bytes between a child's pipes and the supervisor's channels. A reader turns each chunk
 * into an event, after waiting for a token slot if output is metered, and counts its steps in the
 * shared progress. The writer waits for a stop or a queued chunk, whichever comes first, and
 * finishes with the stop message. Both take the pipe ends by value, so a pipe end lives no longer
 * than its task.
 */
#include "system/supervision/child_io_tasks.h"

#include <algorithm>
#include <cerrno>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "base/error.h"
#include "runtime/select.h"

namespace vantrel::system {

namespace asio = boost::asio;

namespace {

constexpr std::string_view stdin_closed_text = "process stdin is closed";

// System category codes are errno values and get the text used elsewhere for them; other
// categories, such as Asio's own, bring their own message.
std::string write_error_text(const boost::system::error_code& ec) {
    if (ec.category() == boost::system::system_category()) return Error::from_errno(ec.value()).message;
    return ec.message();
}

// The text of a failed write, or nothing when every byte went through.
asio::awaitable<std::optional<std::string>> write_chunk(std::optional<process::PipeWriter>* writer,
                                                        std::string bytes) {
    // The pointer leads into the calling coroutine's frame, so the call must be awaited while that
    // writer exists.
    if (!*writer || !(*writer)->is_open()) co_return std::string(stdin_closed_text);
    auto [ec, written] = co_await (*writer)->async_write(std::move(bytes), asio::as_tuple(asio::use_awaitable));
    if (ec) co_return write_error_text(ec);
    co_return std::nullopt;
}

}  // namespace

asio::awaitable<void> read_process_output(process::PipeReader reader, OutputStream stream, ProcessEventSink sink,
                                          std::optional<rt::Sender<OutputToken>> credit,
                                          std::shared_ptr<ReaderProgress> progress) {
    for (;;) {
        auto [ec, bytes] = co_await reader.async_read_some(asio::as_tuple(asio::use_awaitable));
        // Counted before the end check, so the last read shows as progress too.
        progress->steps.fetch_add(1);
        if (ec || bytes.empty()) co_return;
        // The chunk waits for room among those on their way; a reader with nothing to read holds
        // no room meanwhile.
        if (credit) {
            // Raised only around the wait for room, so a reader held up by the consumer can be
            // told from one waiting on the pipe.
            progress->waiting_for_consumer.store(true);
            auto [sent] = co_await credit->async_send(OutputToken{}, asio::as_tuple(asio::use_awaitable));
            progress->waiting_for_consumer.store(false);
            progress->steps.fetch_add(1);
            // Cancellation ends the task and the chunk in hand is not emitted. Any other error
            // drops the credit, and this chunk and the later ones go out without waiting.
            if (sent == asio::error::operation_aborted) co_return;
            if (sent) credit.reset();  // nobody takes tokens back any more
        }
        // The event may sit in a queue for a while, so spare capacity left by a short read is
        // given back first.
        bytes.shrink_to_fit();
        ProcessEvent event = stream == OutputStream::stdout_stream
                                 ? ProcessEvent{ProcessEvent::Stdout{std::move(bytes)}}
                                 : ProcessEvent{ProcessEvent::Stderr{std::move(bytes)}};
        sink.emit(std::move(event));
    }
}

asio::awaitable<void> run_stdin_writer(std::optional<process::PipeWriter> writer, rt::Receiver<std::string> queue,
                                       rt::OneshotReceiver<void> stop, std::optional<std::string> stop_message,
                                       ProcessEventSink sink) {
    for (;;) {
        auto stop_asked = stop.async_receive(asio::deferred);
        auto next = queue.async_receive(asio::deferred);
        // The order of the arguments sets the indexes: 0 is the stop and 1 the queue, which the
        // lines below rely on.
        auto r = co_await rt::select(std::move(stop_asked), std::move(next));
        // A stop that is ready together with a chunk wins; the chunk is dropped below.
        const bool stopped = std::ranges::find(r.ready, std::size_t{0}) != r.ready.end();
        std::optional<std::string> chunk;
        if (!stopped) {
            // With no stop ready, the queue is the side that completed. An error or an empty value
            // means no more chunks will come, and the loop ends as it does for a stop.
            auto& [ec, value] = *r.get<1>();
            if (!ec && value) chunk = std::move(value);
        }
        if (!chunk) break;
        auto failure = co_await write_chunk(&writer, std::move(*chunk));
        if (failure) {
            ProcessEvent event{ProcessEvent::StdinError{std::move(*failure)}};
            sink.emit(std::move(event));
            // Leaves without trying the stop message, which would go to the same stdin.
            co_return;
        }
    }

    // Closed before it is emptied, so nothing new can be queued behind the drain.
    queue.close();
    while (queue.try_receive()) {
    }
    if (stop_message) {
        auto failure = co_await write_chunk(&writer, std::move(*stop_message));
        if (failure) {
            ProcessEvent event{ProcessEvent::StdinError{std::move(*failure)}};
            sink.emit(std::move(event));
        }
    }
}

}  // namespace vantrel::system
