/*
 * Runs one child from spawn to end in a single coroutine. It spawns the process and its three pipe
 * tasks, publishes Running, answers the manager, then waits for the first of child exit, stop
 * request or the stdin writer's end; the last two lead into the stop sequence with its grace
 * period and SIGKILL. After that the remaining tasks are wound down. Each state goes through one
 * function that writes the shared cell and then emits the event. The order of the task list
 * matters to both the main wait and the wind-down.
 */
#include "system/supervision/process_supervisor.h"

#include <array>
#include <csignal>
#include <vector>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <fmt/format.h>

#include "runtime/spawn/spawn.h"
#include "runtime/join_within.h"
#include "runtime/select.h"
#include "runtime/task.h"
#include "system/supervision/child_io_tasks.h"
#include "system/supervision/process_event_sink.h"

namespace vantrel::system {

namespace asio = boost::asio;

namespace {

// System-category codes are errno values and get their text from Error; other categories number
// their errors differently and word them themselves.
std::string wait_error_text(const boost::system::error_code& ec) {
    if (ec.category() == boost::system::system_category()) return Error::from_errno(ec.value()).message;
    return ec.message();
}

ProcessState exited(const process::ExitStatus& status) {
    return ProcessState{ProcessState::Exited{status.code}};
}

// Copies out of the description instead of moving, since the stop message, grace period and group
// flag are read from it later.
process::SpawnSpec spawn_request_of(const ProcessSpec& what) {
    process::SpawnSpec request;
    request.program = what.program.string();
    request.args = what.args;
    request.env_set = what.env;
    request.cwd = what.working_dir;
    request.in = process::Stdio::pipe;
    request.out = process::Stdio::pipe;
    request.err = process::Stdio::pipe;
    request.new_process_group = what.new_process_group;
    return request;
}

class Supervisor {
public:
    // h_ is declared before sink_ and so is filled first; the sink is built from its two senders.
    explicit Supervisor(SupervisorHandoff handoff)
        : h_(std::move(handoff)), sink_(h_.events, h_.observer) {}

    asio::awaitable<void> run() {
        executor_ = co_await asio::this_coro::executor;
        auto started = start_child();
        if (!started) {
            ProcessState failure{ProcessState::Failed{started.error().message}};
            // Failed is published before the reply goes out. Only the message was used for it, so
            // `started` still holds the whole error to send.
            co_await set_state(std::move(failure));
            h_.startup_reply.send(std::move(started));
            co_return;
        }
        ProcessState running{ProcessState::Running{}};
        co_await set_state(std::move(running));
        // Sent after Running is in the cell, so a caller whose start succeeds no longer finds the
        // state at Starting.
        h_.startup_reply.send(ErrorOr<void>{});

        co_await main_wait();
        co_await wind_down_tasks();
    }

private:
    // Spawns the child and starts its three tasks.
    ErrorOr<void> start_child() {
        auto child = process::spawn(spawn_request_of(h_.description));
        if (!child) return std::unexpected(child.error());
        child_.emplace(std::move(*child));

        std::optional<process::PipeWriter> writer;
        if (auto in = child_->take_stdin()) {
            auto opened = process::PipeWriter::open(executor_, std::move(in));
            if (opened) writer.emplace(std::move(*opened));
        }
        auto out = process::PipeReader::open(executor_, child_->take_stdout(), output_read_size);
        auto err = process::PipeReader::open(executor_, child_->take_stderr(), output_read_size);
        if (!out || !err) {
            // The child runs but cannot be watched: end it; the reaper collects it.
            (void)child_->kill(SIGKILL);
            // Like the return after a failed spawn, this comes before any task is listed, so run()
            // can leave without winding down.
            return std::unexpected(!out ? out.error() : err.error());
        }

        auto [stop_tx, stop_rx] = rt::oneshot<void>();
        stdin_stop_.emplace(std::move(stop_tx));
        // Pushed first, and even when no writer could be opened, because main_wait joins the front
        // task and wind_down_tasks takes the last two for the readers.
        tasks_.push_back(rt::spawn(executor_, run_stdin_writer(std::move(writer), std::move(h_.stdin_queue),
                                                               std::move(stop_rx), h_.description.stop_message, sink_)));
        tasks_.push_back(rt::spawn(executor_, read_process_output(std::move(*out), OutputStream::stdout_stream, sink_,
                                                                  h_.description.output_credit, progress_[0])));
        tasks_.push_back(rt::spawn(executor_, read_process_output(std::move(*err), OutputStream::stderr_stream, sink_,
                                                                  h_.description.output_credit, progress_[1])));
        return {};
    }

    // Exited with the child's status, or Failed with the text of the failed wait.
    asio::awaitable<void> publish_end(boost::system::error_code ec, process::ExitStatus status) {
        ProcessState end = ec ? ProcessState{ProcessState::Failed{wait_error_text(ec)}} : exited(status);
        co_await set_state(std::move(end));
    }

    asio::awaitable<void> set_state(ProcessState state) {
        // The cell comes first, so whoever acts on the event finds this state or a later one in
        // it.
        co_await h_.state->set(state);
        ProcessEvent event{ProcessEvent::State{std::move(state)}};
        sink_.emit(std::move(event));
    }

    // Until the child ends by itself, a stop is asked for, or the stdin writer ends.
    asio::awaitable<void> main_wait() {
        auto child_exit = child_->async_wait(executor_, asio::deferred);
        auto stop_asked = h_.stop_signal.async_receive(asio::deferred);
        auto writer_ended = tasks_.front().async_join(asio::deferred);
        // The result of the stop wait is not examined, so a stop sender that was dropped stops the
        // child just as a sent signal does.
        auto r = co_await rt::select(std::move(child_exit), std::move(stop_asked), std::move(writer_ended));
        if (r.index == 0) {
            auto& [ec, status] = *r.get<0>();
            co_await publish_end(ec, status);
            co_return;
        }
        if (r.index == 2) {
            // Already joined by the select, so it leaves the list; the two readers stay last.
            tasks_.erase(tasks_.begin());
        }
        co_await stop_sequence();
    }

    asio::awaitable<void> stop_sequence() {
        if (stdin_stop_) stdin_stop_->send();
        ProcessState stopping{ProcessState::Stopping{}};
        co_await set_state(std::move(stopping));

        asio::steady_timer grace(executor_);
        grace.expires_after(h_.description.stop_grace);
        auto child_exit = child_->async_wait(executor_, asio::deferred);
        auto grace_over = grace.async_wait(asio::deferred);
        auto r = co_await rt::select(std::move(child_exit), std::move(grace_over));
        if (auto& done = r.get<0>()) {
            auto& [ec, status] = *done;
            co_await publish_end(ec, status);
            co_return;
        }

        // The child's whole group when it leads one (what it started there goes too), else
        // the child alone. Neither does anything once the child has been reaped.
        auto killed = h_.description.new_process_group ? child_->kill_group(SIGKILL) : child_->kill(SIGKILL);
        // as_tuple hands the error back as a value, so that it can become a Failed state instead
        // of an exception. This wait has no time limit.
        auto [ec, status] = co_await child_->async_wait(executor_, asio::as_tuple(asio::use_awaitable));
        // A child that could be reaped counts as Exited even if the kill failed, for it may have
        // ended just before.
        if (!ec) {
            ProcessState end = exited(status);
            co_await set_state(std::move(end));
            co_return;
        }
        std::string text = killed ? wait_error_text(ec)
                                  : fmt::format("kill failed: {}; wait failed: {}", killed.error().message,
                                                wait_error_text(ec));
        ProcessState failure{ProcessState::Failed{std::move(text)}};
        co_await set_state(std::move(failure));
    }

    // Each remaining task gets a moment to end by itself, then it is aborted. An output reader
    // that is still draining the pipe (it read, or the consumer took output, within the moment)
    // gets another, so that output held back for a slow consumer is not cut off at the end; one
    // that waits for the consumer gets longer.
    asio::awaitable<void> wind_down_tasks() {
        // Counted from the end, as the writer may be gone. With three tasks this is 1, and tasks 1
        // and 2 use progress 0 and 1; with two it is 0, and tasks 0 and 1 do.
        const std::size_t readers_from = tasks_.size() - 2;
        for (std::size_t i = 0; i < tasks_.size(); ++i) {
            if (i < readers_from) {
                co_await rt::join_within(&tasks_[i], task_wind_down);
                continue;
            }
            const auto& progress = progress_[i - readers_from];
            for (;;) {
                // Each round compares the step count before and after a wait of 100 ms, or 5000 ms
                // if the reader is waiting for the consumer as the round begins. Going from 7 to 9
                // steps earns another round; staying at 9 ends the reader. The rounds are not
                // limited in number, so the wait lasts as long as steps keep coming.
                const std::uint64_t before = progress->steps.load();
                const auto moment = progress->waiting_for_consumer.load() ? consumer_wind_down : task_wind_down;
                if (co_await rt::ended_within(&tasks_[i], moment)) break;
                if (progress->steps.load() == before) {
                    co_await rt::join_within(&tasks_[i], std::chrono::milliseconds(0));
                    break;
                }
            }
        }
    }

    SupervisorHandoff h_;
    ProcessEventSink sink_;
    asio::any_io_executor executor_;
    std::optional<process::Child> child_;
    std::optional<rt::OneshotSender<void>> stdin_stop_;
    // In order: stdin writer (while listed), stdout reader, stderr reader.
    std::vector<rt::TaskHandle<void>> tasks_;
    std::array<std::shared_ptr<ReaderProgress>, 2> progress_{std::make_shared<ReaderProgress>(),
                                                             std::make_shared<ReaderProgress>()};
};

}  // namespace

asio::awaitable<void> run_process_supervisor(SupervisorHandoff handoff) {
    Supervisor supervisor(std::move(handoff));
    co_await supervisor.run();
}

}  // namespace vantrel::system
