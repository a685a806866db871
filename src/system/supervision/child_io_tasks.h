// The tasks a supervisor runs around its child: one reader per output pipe and the
// writer that feeds the child's stdin.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "runtime/channel.h"
#include "runtime/oneshot.h"
#include "runtime/spawn/pipe_reader.h"
#include "runtime/spawn/pipe_writer.h"
#include "system/supervision/process_description.h"
#include "system/supervision/process_event_sink.h"

namespace vantrel::system {

// Bytes read from a child's output pipe in one go.
inline constexpr std::size_t output_read_size = 4096;

enum class OutputStream { stdout_stream, stderr_stream };

// How far an output reader has got: a step per read and per token queued, and whether it waits
// for the consumer to take output (then it drains as fast as the consumer, not stuck).
struct ReaderProgress {
    std::atomic<std::uint64_t> steps{0};
    std::atomic<bool> waiting_for_consumer{false};
};

// Emits every read of `reader` as a Stdout or Stderr event, in order, until the end of
// the pipe or a read error (both end the task silently). Without `credit` it keeps reading
// when nobody takes the events, so the child never waits on a full pipe; with it, each chunk
// read waits for room to queue a token there before it is emitted, and the next read waits for
// that (ProcessSpec::output_credit). `progress`
// lets the supervisor tell a reader that drains from a stuck one.
boost::asio::awaitable<void> read_process_output(process::PipeReader reader, OutputStream stream,
                                                 ProcessEventSink sink,
                                                 std::optional<rt::Sender<OutputToken>> credit,
                                                 std::shared_ptr<ReaderProgress> progress);

// Writes the chunks of `queue` to the child's stdin, one whole chunk at a time, until
// `stop` fires (or its sender goes away) or every queue sender is gone: then the queued
// chunks are dropped, `stop_message` is written if there is one, and the task ends,
// which closes the child's stdin. A failed write emits StdinError and ends the task at
// once. An absent writer (stdin already gone) fails every write with
// "process stdin is closed".
boost::asio::awaitable<void> run_stdin_writer(std::optional<process::PipeWriter> writer,
                                              rt::Receiver<std::string> queue,
                                              rt::OneshotReceiver<void> stop,
                                              std::optional<std::string> stop_message, ProcessEventSink sink);

}  // namespace vantrel::system
