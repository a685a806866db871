#include "runtime/spawn/forked_child.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>

namespace vantrel::process::detail {

namespace {

[[noreturn]] void fail(int error_fd, int err) noexcept {
    ssize_t n;
    do {
        n = ::write(error_fd, &err, sizeof err);
    } while (n < 0 && errno == EINTR);
    ::_exit(127);
}

// Handlers are reset by exec anyway, but ignored signals (SIGPIPE in our programs)
// would stay ignored in the child; every disposition goes back to its default.
void reset_signal_dispositions() noexcept {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    for (int sig = 1; sig < NSIG; ++sig) {
        if (sig == SIGKILL || sig == SIGSTOP) continue;
        ::sigaction(sig, &dfl, nullptr);  // the C library's own signals refuse; that is fine
    }
}

// Keeps `fd` away from 0..2 so that placing the standard streams cannot clobber it.
int move_above_stdio(int fd) noexcept {
    if (fd < 0 || fd > 2) return fd;
    return ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
}

bool close_range_from(unsigned first, unsigned last) noexcept {
    if (first > last) return true;
    return ::syscall(SYS_close_range, first, last, 0) == 0;
}

// Fallback for kernels without close_range: walk /proc/self/fd with raw getdents64.
void close_listed_fds(int keep) noexcept {
    const int dir = ::open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        rlimit limit{};
        const rlim_t top = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                               ? limit.rlim_cur
                               : 65536;
        for (rlim_t fd = 3; fd < top; ++fd)
            if (static_cast<int>(fd) != keep) ::close(static_cast<int>(fd));
        return;
    }
    struct LinuxDirent64 {
        std::uint64_t d_ino;
        std::int64_t d_off;
        unsigned short d_reclen;
        unsigned char d_type;
        char d_name[];
    };
    alignas(8) char buffer[4096];
    for (;;) {
        const long n = ::syscall(SYS_getdents64, dir, buffer, sizeof buffer);
        if (n <= 0) break;
        for (long offset = 0; offset < n;) {
            const auto* entry = reinterpret_cast<const LinuxDirent64*>(buffer + offset);
            offset += entry->d_reclen;
            int fd = 0;
            bool numeric = entry->d_name[0] != '\0';
            for (const char* c = entry->d_name; *c; ++c) {
                if (*c < '0' || *c > '9') {
                    numeric = false;
                    break;
                }
                fd = fd * 10 + (*c - '0');
            }
            if (numeric && fd > 2 && fd != dir && fd != keep) ::close(fd);
        }
    }
    ::close(dir);
}

// Closes every descriptor from 3 up except `keep` (the error pipe, itself CLOEXEC).
void close_other_fds(int keep) noexcept {
    const unsigned k = static_cast<unsigned>(keep);
    if (close_range_from(3, k - 1) && close_range_from(k + 1, UINT_MAX)) return;
    close_listed_fds(keep);
}

void exec_candidates(const ForkedChildSetup& setup) noexcept {
    bool denied = false;
    for (char* const* path = setup.candidates; *path; ++path) {
        ::execve(*path, setup.argv, setup.envp);
        if (!setup.path_search) return;
        switch (errno) {
            case EACCES: denied = true; [[fallthrough]];
            case ENOENT:
            case ENOTDIR:
            case ESTALE:
            case ENODEV:
            case ETIMEDOUT: continue;
            default: return;
        }
    }
    if (denied) errno = EACCES;
}

}  // namespace

void run_forked_child(const ForkedChildSetup& setup) noexcept {
    // The parent forked with every signal blocked, so no handler of the parent can run
    // here before the dispositions are back to their defaults.
    reset_signal_dispositions();

    int error_fd = move_above_stdio(setup.error_fd);
    if (error_fd < 0) ::_exit(127);

    if (setup.new_process_group && ::setpgid(0, 0) < 0) fail(error_fd, errno);

    int stdio[3];
    for (int i = 0; i < 3; ++i) {
        stdio[i] = move_above_stdio(setup.stdio[i]);
        if (setup.stdio[i] >= 0 && stdio[i] < 0) fail(error_fd, errno);
    }
    for (int i = 0; i < 3; ++i) {
        if (stdio[i] < 0) continue;
        int rc;
        do {
            rc = ::dup2(stdio[i], i);
        } while (rc < 0 && errno == EINTR);
        if (rc < 0) fail(error_fd, errno);
    }

    if (setup.cwd && ::chdir(setup.cwd) < 0) fail(error_fd, errno);

    close_other_fds(error_fd);

    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);

    exec_candidates(setup);
    fail(error_fd, errno);
}

}  // namespace vantrel::process::detail
