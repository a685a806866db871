/*
 * Runs the two detached threads of a session. The reader turns terminal output into "data" events
 * and is held back by a credit that each event gives back once taken; the waiter blocks on the
 * child, then reports its end. They share only the table and end independently, so "exit" may
 * overtake output still being read.
 */
#include "sdk/terminal/session_threads.h"

#include <array>
#include <exception>
#include <memory>
#include <thread>

#include <fmt/format.h>

#include "runtime/spawn/pseudo_terminal.h"
#include "sdk/terminal/output_credit.h"
#include "sdk/terminal/terminal_texts.h"

namespace vantrel::sdk::terminal {

namespace {

void read_output(const SessionTable& table, const SessionLabel& label, const UniqueFd& output) {
    std::array<std::byte, output_chunk_size> buffer;
    const ByteDataEvents events = data_events(label);
    // Shared with the events still on their way, which may be taken after the reader has ended.
    const auto credit = std::make_shared<OutputCredit>();
    for (;;) {
        // Credit is taken before the read, so while too many events are pending the output stays
        // in the terminal. The credit held when the loop returns is not given back; nobody
        // acquires it after that.
        credit->acquire();
        auto n = vantrel::process::read_terminal_output(output.get(), buffer);
        if (!n || *n == 0) return;
        // A failed emit ends the reader for good, and later output is not read.
        if (!table.emit(events(std::span(buffer).first(*n)), [credit] { credit->release(); })) return;
    }
}

void wait_child(SessionTable& table, const SessionLabel& label, vantrel::process::Child& child,
                rt::WatchSender<TerminalExitState>& exit_state) {
    std::string event;
    if (auto status = child.wait()) {
        // Order matters: waiting stops learn of the end first, then the session leaves the table,
        // then the event goes out. Whoever reacts to the event no longer finds the id.
        exit_state.send({TerminalExitState::Kind::exited, {}});
        event = exit_event(label, exit_code(*status));
    } else {
        exit_state.send({TerminalExitState::Kind::wait_failed, status.error().message});
        event = error_event(label, fmt::format(fmt::runtime(texts::wait_failed), status.error().message));
    }
    table.remove(label.terminal_id);
    (void)table.emit(std::move(event));
}

// A detached thread running `body`; the system's text when it cannot start.
template <class Body>
ErrorOr<void> start_detached(Body body) {
    try {
        // A thread object destroyed while joinable would terminate the program, hence the detach.
        // If the constructor throws, nothing runs and the handles moved into the body are let go.
        std::thread(std::move(body)).detach();
        return {};
    } catch (const std::exception& e) {
        return make_error(e.what());
    }
}

}  // namespace

std::uint32_t exit_code(const vantrel::process::ExitStatus& status) {
    return status.code ? static_cast<std::uint32_t>(*status.code) : 1U;
}

ErrorOr<void> start_output_reader(std::shared_ptr<const SessionTable> table, SessionLabel label, UniqueFd output) {
    return start_detached([table = std::move(table), label = std::move(label), output = std::move(output)]() noexcept {
        read_output(*table, label, output);
    });
}

ErrorOr<void> start_exit_waiter(std::shared_ptr<SessionTable> table, SessionLabel label,
                                std::shared_ptr<vantrel::process::Child> child, rt::WatchSender<TerminalExitState> exit_state) {
    return start_detached([table = std::move(table), label = std::move(label), child = std::move(child),
                           sender = std::move(exit_state)]() mutable noexcept {
        wait_child(*table, label, *child, sender);
    });
}

}  // namespace vantrel::sdk::terminal
