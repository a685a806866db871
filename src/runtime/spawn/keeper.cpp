#include "runtime/spawn/keeper.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <mutex>

namespace vantrel::process {

namespace {

enum : std::int32_t { reaped_message = 4 };

struct Message {
    std::int32_t kind;
    std::int32_t id;
};

// The program's end of the pipe; -1 while there is no keeper.
std::atomic<int> keeper_pipe{-1};

// ---- The keeper itself. It runs in a child forked from a program that may have other threads,
// so it uses only system calls: no allocation, no locks, no stdio.

struct Entry {
    std::int32_t kind;  // 0: free
    std::int32_t id;
    bool lingering;     // the leader was reaped; kept while the group or session has members
};

constexpr int capacity = 16384;
Entry entries[capacity];
int used = 0;  // entries[0..used) may be taken

void drop(Entry& e) { e.kind = 0; }

void add(std::int32_t kind, std::int32_t id) {
    for (int i = 0; i < used; ++i)
        if (entries[i].kind == 0) {
            entries[i] = {kind, id, false};
            return;
        }
    if (used < capacity) entries[used++] = {kind, id, false};
}

// Small decimal text, for /proc paths.
char* append_number(char* out, long value) {
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (n > 0) *out++ = digits[--n];
    return out;
}

// The session of process `pid` from /proc/<pid>/stat, or -1.
long session_of(long pid) {
    char path[48] = "/proc/";
    char* end = append_number(path + 6, pid);
    const char tail[] = "/stat";
    for (char c : tail) *end++ = c;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    char text[512];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0) return -1;
    // After the name in parentheses (which may hold anything): state, ppid, pgrp, session.
    ssize_t close_paren = -1;
    for (ssize_t i = 0; i < n; ++i)
        if (text[i] == ')') close_paren = i;
    if (close_paren < 0) return -1;
    int field = 0;
    long value = 0;
    bool in_number = false;
    for (ssize_t i = close_paren + 1; i < n; ++i) {
        const char c = text[i];
        if (c == ' ') {
            if (in_number && field == 4) return value;
            in_number = false;
            continue;
        }
        if (!in_number) {
            ++field;
            in_number = true;
            value = 0;
        }
        if (c >= '0' && c <= '9') value = value * 10 + (c - '0');
    }
    return -1;
}

// Calls `visit(pid, session)` for every process; false when /proc cannot be read.
template <class Visit>
bool each_process(Visit visit) {
    const int dir = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return false;
    alignas(8) char buffer[8192];
    for (;;) {
        const long n = ::syscall(SYS_getdents64, dir, buffer, sizeof buffer);
        if (n <= 0) break;
        for (long at = 0; at < n;) {
            struct Dirent64 {
                std::uint64_t ino;
                std::int64_t off;
                unsigned short reclen;
                unsigned char type;
                char name[1];
            };
            const auto* d = reinterpret_cast<const Dirent64*>(buffer + at);
            at += d->reclen;
            long pid = 0;
            bool numeric = d->name[0] != '\0';
            for (const char* c = d->name; *c; ++c) {
                if (*c < '0' || *c > '9') {
                    numeric = false;
                    break;
                }
                pid = pid * 10 + (*c - '0');
            }
            if (numeric) visit(pid, session_of(pid));
        }
    }
    ::close(dir);
    return true;
}

// Kills every process of the sessions listed: a few rounds, for what forked meanwhile.
void kill_sessions() {
    bool any_session = false;
    for (int i = 0; i < used; ++i) any_session |= entries[i].kind == 3;
    if (!any_session) return;
    const long self = ::getpid();
    for (int round = 0; round < 4; ++round) {
        bool found = false;
        each_process([&](long pid, long session) {
            if (pid == self || session <= 0) return;
            for (int i = 0; i < used; ++i)
                if (entries[i].kind == 3 && entries[i].id == session) {
                    ::kill(static_cast<pid_t>(pid), SIGKILL);
                    found = true;
                    return;
                }
        });
        if (!found) return;
    }
}

void kill_all() {
    for (int i = 0; i < used; ++i) {
        const Entry& e = entries[i];
        if (e.kind == 1 && !e.lingering) ::kill(e.id, SIGKILL);
        if (e.kind == 2 || e.kind == 3) ::kill(-e.id, SIGKILL);  // a session's leader leads a group too
    }
    kill_sessions();
}

// Forgets the groups and sessions whose leader was reaped and that have no member any more.
bool seen[capacity];
void forget_empty() {
    bool sessions = false;
    for (int i = 0; i < used; ++i) {
        Entry& e = entries[i];
        if (e.kind == 0 || !e.lingering) continue;
        if (e.kind == 2 && ::kill(-e.id, 0) < 0 && errno == ESRCH) drop(e);
        if (e.kind == 3) sessions = true;
    }
    if (!sessions) return;
    for (int i = 0; i < used; ++i) seen[i] = false;
    const bool read = each_process([](long, long session) {
        for (int i = 0; i < used; ++i)
            if (entries[i].kind == 3 && entries[i].lingering && entries[i].id == session) seen[i] = true;
    });
    if (!read) return;
    for (int i = 0; i < used; ++i)
        if (entries[i].kind == 3 && entries[i].lingering && !seen[i]) drop(entries[i]);
}

bool any_lingering() {
    for (int i = 0; i < used; ++i)
        if (entries[i].kind != 0 && entries[i].lingering) return true;
    return false;
}

[[noreturn]] void run_keeper(int control) {
    ::setsid();  // out of the program's group and session: signals to them do not reach us
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU, SIGUSR1, SIGUSR2})
        ::sigaction(sig, &ignore, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::prctl(PR_SET_NAME, "child-keeper", 0, 0, 0);
    // Nothing of the program's but the pipe: its other descriptors (pipes to children, terminal
    // sides, sockets) must close when the program closes them.
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
        for (int fd = 0; fd < 3; ++fd)
            if (fd != control) ::dup2(null, fd);
    }
    if (::dup2(control, 3) < 0) ::_exit(1);
    ::syscall(SYS_close_range, 4U, ~0U, 0U);
    control = 3;

    Message batch[512];
    for (;;) {
        pollfd wait{control, POLLIN, 0};
        const int ready = ::poll(&wait, 1, any_lingering() ? 1000 : -1);
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) {
            forget_empty();
            continue;
        }
        const ssize_t n = ::read(control, batch, sizeof batch);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) break;  // the program has ended
        bool reaped = false;
        for (ssize_t i = 0; i < n / static_cast<ssize_t>(sizeof(Message)); ++i) {
            const Message& m = batch[i];
            if (m.kind >= 1 && m.kind <= 3) {
                add(m.kind, m.id);
            } else if (m.kind == reaped_message) {
                for (int k = 0; k < used; ++k) {
                    Entry& e = entries[k];
                    if (e.kind == 0 || e.id != m.id) continue;
                    if (e.kind == 1) {
                        drop(e);
                    } else {
                        e.lingering = true;
                        reaped = true;
                    }
                }
            }
        }
        if (reaped) forget_empty();
    }
    kill_all();
    ::_exit(0);
}

void send(Message message) {
    const int fd = keeper_pipe.load();
    if (fd < 0) return;
    // Eight bytes: one atomic write, also when several threads send.
    while (::write(fd, &message, sizeof message) < 0 && errno == EINTR) {
    }
}

}  // namespace

ErrorOr<void> keep_children_with_program() {
    static std::mutex once;
    std::lock_guard lock(once);
    if (keeper_pipe.load() >= 0) return {};
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) < 0) return make_error(Error::from_errno(errno));
    // Our end never becomes a standard stream (which a child could inherit and hold open).
    if (fds[1] <= 2) {
        const int moved = ::fcntl(fds[1], F_DUPFD_CLOEXEC, 3);
        ::close(fds[1]);
        if (moved < 0) {
            ::close(fds[0]);
            return make_error(Error::from_errno(errno));
        }
        fds[1] = moved;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        const int error = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        return make_error(Error::from_errno(error));
    }
    if (pid == 0) {
        ::close(fds[1]);
        run_keeper(fds[0]);
    }
    ::close(fds[0]);
    keeper_pipe.store(fds[1]);
    // The keeper is our child, but it ends only after us: it is never waited for.
    return {};
}

namespace detail {

void keep(Kept how, int id) { send({static_cast<std::int32_t>(how), id}); }

void forget_reaped(int pid) { send({reaped_message, pid}); }

}  // namespace detail

}  // namespace vantrel::process
