#include "runtime/spawn/spawn.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <memory>

#include "runtime/spawn/child_start.h"
#include "runtime/spawn/exec_plan.h"
#include "runtime/spawn/keeper.h"

namespace vantrel::process {

namespace {

struct Pipe {
    UniqueFd read;
    UniqueFd write;
};

ErrorOr<Pipe> make_pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) < 0) return make_error(Error::from_errno(errno));
    return Pipe{UniqueFd(fds[0]), UniqueFd(fds[1])};
}

// A child's end numbered 0..2 (when our own standard streams are closed) would be
// overwritten while the child's streams are put in place: it moves to 3 or above.
ErrorOr<UniqueFd> above_stdio(UniqueFd fd) {
    if (fd.get() > 2) return fd;
    const int moved = ::fcntl(fd.get(), F_DUPFD_CLOEXEC, 3);
    if (moved < 0) return make_error(Error::from_errno(errno));
    return UniqueFd(moved);
}

// One standard stream: the descriptor the child gets, and the parent's end of a pipe.
struct StreamEnds {
    UniqueFd child;
    UniqueFd parent;
};

ErrorOr<StreamEnds> make_stream(Stdio how, bool child_reads, const UniqueFd& dev_null) {
    switch (how) {
        case Stdio::inherit: return StreamEnds{};
        case Stdio::null: {
            const int fd = ::fcntl(dev_null.get(), F_DUPFD_CLOEXEC, 3);
            if (fd < 0) return make_error(Error::from_errno(errno));
            return StreamEnds{UniqueFd(fd), {}};
        }
        case Stdio::pipe: {
            Pipe p = TRY(make_pipe());
            if (child_reads) return StreamEnds{TRY(above_stdio(std::move(p.read))), std::move(p.write)};
            return StreamEnds{TRY(above_stdio(std::move(p.write))), std::move(p.read)};
        }
    }
    return StreamEnds{};
}

// Reaps a child that we could not watch.
void reap_failed(int pid) {
    int status;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

namespace detail {

ErrorOr<Child> spawn_child(const SpawnSpec& what, bool kept) {
    detail::ExecPlan plan = TRY(detail::make_exec_plan(what));

    // A child on a terminal has it as all three streams.
    const bool on_terminal = what.terminal >= 0;
    const Stdio in_how = on_terminal ? Stdio::inherit : what.in;
    const Stdio out_how = on_terminal ? Stdio::inherit : what.out;
    const Stdio err_how = on_terminal ? Stdio::inherit : what.err;
    UniqueFd dev_null;
    if (in_how == Stdio::null || out_how == Stdio::null || err_how == Stdio::null) {
        dev_null.reset(::open("/dev/null", O_RDWR | O_CLOEXEC));
        if (!dev_null) return make_error(Error::from_errno(errno));
    }
    StreamEnds in = TRY(make_stream(in_how, true, dev_null));
    StreamEnds out = TRY(make_stream(out_how, false, dev_null));
    StreamEnds err = TRY(make_stream(err_how, false, dev_null));

    const std::string cwd = what.cwd ? what.cwd->native() : std::string();
    const detail::ChildSetup setup{
        .stdio = {on_terminal ? what.terminal : in.child.get(), on_terminal ? what.terminal : out.child.get(),
                  on_terminal ? what.terminal : err.child.get()},
        .cwd = what.cwd ? cwd.c_str() : nullptr,
        .new_process_group = what.new_process_group,
        .parent_death_signal = what.parent_death_signal,
        .terminal = what.terminal,
    };
    const auto started = detail::start_child(plan, setup);
    if (!started) return make_error(Error::from_errno(started.error()));
    const pid_t pid = *started;

    // The child's ends belong to the child now.
    in.child.reset();
    out.child.reset();
    err.child.reset();

    // Until we reap it the pid is ours, so the pidfd cannot refer to anyone else.
    UniqueFd pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    if (!pidfd) {
        const int pidfd_errno = errno;
        ::kill(pid, SIGKILL);
        reap_failed(pid);
        return make_error(Error::from_errno(pidfd_errno));
    }

    // Made known to the keeper before anyone can reap it (keeper.h).
    if (kept) {
        detail::keep(on_terminal                ? detail::Kept::session
                     : what.new_process_group ? detail::Kept::group
                                              : detail::Kept::process,
                     pid);
    }
    auto state =
        std::make_shared<detail::ChildState>(pid, std::move(pidfd), what.new_process_group || on_terminal, kept);
    return Child(std::move(state), std::move(in.parent), std::move(out.parent), std::move(err.parent));
}

}  // namespace detail

ErrorOr<Child> spawn(const SpawnSpec& what) { return detail::spawn_child(what, true); }

ErrorOr<int> spawn_detached(const SpawnSpec& what) {
    Child child = TRY(detail::spawn_child(what, false));
    return child.pid();  // dropping the Child hands it to the background reaper
}

}  // namespace vantrel::process
