/*
 * Builds a terminal session step by step, from the cheap request checks to the reader and waiter
 * that serve it. The pseudo-terminal's master ends up as three descriptors: the original and the
 * input copy go to the session, the output copy to the reader. Once the child runs, ChildGuard
 * undoes it on an early return, while a table entry is removed by hand. The exit state travels
 * from the waiter through the watch channel to whoever stops the session.
 */
#include "sdk/terminal/session_start.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <optional>

#include <fmt/format.h>

#include "base/text/utf8.h"
#include "packages/registry/application_executable.h"
#include "runtime/spawn/pseudo_terminal.h"
#include "sdk/terminal/session_threads.h"
#include "sdk/terminal/terminal_child.h"
#include "sdk/terminal/terminal_texts.h"

namespace vantrel::sdk::terminal {

namespace {

Error with_text(std::string_view text, const Error& error) {
    return Error(fmt::format(fmt::runtime(text), error.message));
}

// Copies share one open file description, so making the input non-blocking does the same to the
// output copy and the master. The 3 keeps the new number clear of standard input, output and
// error.
ErrorOr<UniqueFd> duplicate(const UniqueFd& fd) {
    UniqueFd copy(::fcntl(fd.get(), F_DUPFD_CLOEXEC, 3));
    if (!copy) return make_error(Error::from_errno(errno));
    return copy;
}

// Kills and reaps a started child unless the start got through.
class ChildGuard {
public:
    explicit ChildGuard(std::shared_ptr<vantrel::process::Child> child) : child_(std::move(child)) {}
    ChildGuard(const ChildGuard&) = delete;
    ChildGuard& operator=(const ChildGuard&) = delete;
    // The kill comes first, since wait() could otherwise block on a child that goes on running.
    ~ChildGuard() {
        if (!child_) return;
        (void)child_->kill_group(SIGKILL);
        (void)child_->wait();
    }
    void release() { child_.reset(); }

private:
    std::shared_ptr<vantrel::process::Child> child_;
};

}  // namespace

ErrorOr<std::uint64_t> start_terminal_session(const std::shared_ptr<SessionTable>& table,
                                              const packages::ApplicationPackageRegistry& registry,
                                              const std::string& application_id, const TerminalStartRequest& request) {
    if (text::trim(request.terminal_key).empty()) return make_error(std::string(texts::empty_key));
    // A blank command means the shell: "  " with no args starts it, "  " with ["-l"] is refused
    // just below.
    const bool shell = text::trim(request.command).empty();
    if (shell && !request.args.empty()) return make_error(std::string(texts::args_without_command));

    // A size of 0 is raised to 1: rows 0 and cols 80 open a terminal of 1 by 80.
    auto terminal = vantrel::process::open_pseudo_terminal(
        {std::max<std::uint16_t>(request.rows, 1), std::max<std::uint16_t>(request.cols, 1)});
    if (!terminal) return make_error(with_text(texts::create_failed, terminal.error()));

    TerminalChild child_spec;
    if (!shell) {
        child_spec.program = TRY(packages::resolve_application_executable(registry, application_id, request.command));
        child_spec.args = request.args;
    }
    child_spec.working_folder = TRY(registry.package_root(application_id));

    auto started = start_terminal_child(child_spec, terminal->child_side.get());
    if (!started) return make_error(with_text(texts::start_failed, started.error()));
    auto child = std::make_shared<vantrel::process::Child>(std::move(*started));
    ChildGuard guard(child);

    auto output = duplicate(terminal->master);
    if (!output) return make_error(with_text(texts::output_failed, output.error()));
    auto input = duplicate(terminal->master);
    if (!input) return make_error(with_text(texts::input_failed, input.error()));
    // Input is written without a blocking thread; the reader waits for output with poll.
    if (auto nb = vantrel::process::make_non_blocking(input->get()); !nb)
        return make_error(with_text(texts::input_failed, nb.error()));

    const std::uint64_t id = table->take_id();
    auto [exit_sender, exit_receiver] = rt::watch<TerminalExitState>({});
    // Without an exit text, a stop begins with the hang-up signal, so a package's program gets
    // nothing typed into it.
    auto session = std::make_shared<TerminalSession>(
        application_id, shell ? std::optional<std::string>(shell_exit_text) : std::nullopt, std::move(*input),
        std::move(terminal->master), child, std::move(exit_receiver));
    // Inserted before the waiter starts, because the waiter removes the entry: a child that ends
    // at once could otherwise be removed before it was added, and its entry would stay. The insert
    // is refused once shutdown has begun.
    if (!table->insert(id, session)) return make_error(std::string(texts::shutting_down));

    SessionLabel label{application_id, id, request.terminal_key};
    if (auto reading = start_output_reader(table, label, std::move(*output)); !reading) {
        table->remove(id);
        return make_error(with_text(texts::output_failed, reading.error()));
    }
    if (auto waiting = start_exit_waiter(table, std::move(label), child, std::move(exit_sender)); !waiting) {
        table->remove(id);
        return make_error(with_text(texts::start_failed, waiting.error()));
    }
    // The waiter looks after the child from here on; a guard still armed would kill it on return.
    guard.release();
    return id;  // the child side closes here: the child holds its own
}

}  // namespace vantrel::sdk::terminal
