#include "runtime/spawn/spawn.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <memory>

#include "runtime/spawn/exec_plan.h"
#include "runtime/spawn/forked_child.h"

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
            if (child_reads) return StreamEnds{std::move(p.read), std::move(p.write)};
            return StreamEnds{std::move(p.write), std::move(p.read)};
        }
    }
    return StreamEnds{};
}

// Reaps a child that failed before exec.
void reap_failed(int pid) {
    int status;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// Reads the error pipe until the child executed its program (end of file) or reported
// why it could not (an errno value).
std::optional<int> exec_failure(const UniqueFd& error_read) {
    int err = 0;
    std::size_t got = 0;
    while (got < sizeof err) {
        const ssize_t n = ::read(error_read.get(), reinterpret_cast<char*>(&err) + got, sizeof err - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got == 0) return std::nullopt;
    if (got < sizeof err) return EIO;  // cannot happen for a 4-byte pipe write
    return err;
}

}  // namespace

ErrorOr<Child> spawn(const SpawnSpec& what) {
    detail::ExecPlan plan = TRY(detail::make_exec_plan(what));
    std::vector<char*> candidates = detail::c_string_array(plan.candidates);
    std::vector<char*> argv = detail::c_string_array(plan.argv);
    std::vector<char*> envp = detail::c_string_array(plan.env);
    const std::string cwd = what.cwd ? what.cwd->native() : std::string();

    UniqueFd dev_null;
    if (what.in == Stdio::null || what.out == Stdio::null || what.err == Stdio::null) {
        dev_null.reset(::open("/dev/null", O_RDWR | O_CLOEXEC));
        if (!dev_null) return make_error(Error::from_errno(errno));
    }
    StreamEnds in = TRY(make_stream(what.in, true, dev_null));
    StreamEnds out = TRY(make_stream(what.out, false, dev_null));
    StreamEnds err = TRY(make_stream(what.err, false, dev_null));
    Pipe error_pipe = TRY(make_pipe());

    const detail::ForkedChildSetup setup{
        .candidates = candidates.data(),
        .path_search = plan.path_search,
        .argv = argv.data(),
        .envp = envp.data(),
        .cwd = what.cwd ? cwd.c_str() : nullptr,
        .new_process_group = what.new_process_group,
        .stdio = {in.child.get(), out.child.get(), err.child.get()},
        .error_fd = error_pipe.write.get(),
    };

    // Fork with every signal blocked: the child must not run one of our handlers
    // before it has reset the dispositions. The parent's mask comes back right after.
    sigset_t all, previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    const pid_t pid = ::fork();
    if (pid == 0) detail::run_forked_child(setup);
    const int fork_errno = errno;
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (pid < 0) return make_error(Error::from_errno(fork_errno));

    // The child's ends belong to the child now.
    in.child.reset();
    out.child.reset();
    err.child.reset();
    error_pipe.write.reset();

    // Until we reap it the pid is ours, so the pidfd cannot refer to anyone else.
    UniqueFd pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    const int pidfd_errno = errno;

    if (const auto failure = exec_failure(error_pipe.read)) {
        ::kill(pid, SIGKILL);  // normally exited already; not reaped, so still ours
        reap_failed(pid);
        return make_error(Error::from_errno(*failure));
    }
    if (!pidfd) {
        ::kill(pid, SIGKILL);
        reap_failed(pid);
        return make_error(Error::from_errno(pidfd_errno));
    }

    auto state = std::make_shared<detail::ChildState>(pid, std::move(pidfd), what.new_process_group);
    return Child(std::move(state), std::move(in.parent), std::move(out.parent), std::move(err.parent));
}

ErrorOr<int> spawn_detached(const SpawnSpec& what) {
    Child child = TRY(spawn(what));
    return child.pid();  // dropping the Child hands it to the background reaper
}

}  // namespace vantrel::process
