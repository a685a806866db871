/*
 * Opens a pseudo-terminal pair and moves bytes through its master side with plain system calls.
 * Opening sets the window size before either end is handed out, so a child never starts on an
 * unsized terminal. Reading waits for output even on a non-blocking master; for input there is one
 * call that takes what fits and one that loops until all is written.
 */
#include "runtime/spawn/pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace vantrel::process {

namespace {

Error os_error() { return Error::from_errno(errno); }

// A side numbered 0..2 (when our own standard streams are closed) would be overwritten in a
// forked child while its streams are put in place: it moves to 3 or above.
ErrorOr<UniqueFd> above_stdio(UniqueFd fd) {
    if (fd.get() > 2) return fd;
    // Gives the lowest free number from 3 up, so 1 may become 3. The close-on-exec flag is asked
    // for again because a duplicate does not inherit it; the old number closes with `fd`.
    const int moved = ::fcntl(fd.get(), F_DUPFD_CLOEXEC, 3);
    if (moved < 0) return make_error(os_error());
    return UniqueFd(moved);
}

}  // namespace

ErrorOr<PseudoTerminal> open_pseudo_terminal(TerminalSize size) {
    // O_NOCTTY keeps the terminal from becoming this process's own controlling terminal.
    UniqueFd master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!master) return make_error(os_error());
    // The child side cannot be opened until the master is unlocked, so this comes before the open
    // below.
    if (::grantpt(master.get()) < 0 || ::unlockpt(master.get()) < 0) return make_error(os_error());
    std::array<char, 128> name{};
    // ptsname_r returns its error number, so `rc` is used here instead of errno.
    if (int rc = ::ptsname_r(master.get(), name.data(), name.size()); rc != 0) return make_error(Error::from_errno(rc));
    UniqueFd child_side(::open(name.data(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!child_side) return make_error(os_error());
    TRY(resize_pseudo_terminal(master.get(), size));
    // Each end is made before the aggregate: a return out of its initializer would leak the first.
    UniqueFd master_end = TRY(above_stdio(std::move(master)));
    UniqueFd child_end = TRY(above_stdio(std::move(child_side)));
    return PseudoTerminal{std::move(master_end), std::move(child_end)};
}

ErrorOr<void> resize_pseudo_terminal(int master, TerminalSize size) {
    winsize window{};
    window.ws_row = size.rows;
    window.ws_col = size.cols;
    if (::ioctl(master, TIOCSWINSZ, &window) < 0) return make_error(os_error());
    return {};
}

ErrorOr<int> foreground_process_group(int master) {
    const pid_t group = ::tcgetpgrp(master);
    if (group < 0) return make_error(os_error());
    return group;
}

ErrorOr<std::size_t> read_terminal_output(int master, std::span<std::byte> buffer) {
    for (;;) {
        const ssize_t n = ::read(master, buffer.data(), buffer.size());
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno == EINTR) continue;
        // Linux reports EIO on the master once no process holds the child side open; it becomes 0,
        // the end of output. A copy of the child side kept open here would hold that end back.
        if (errno == EIO) return 0;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // A non-blocking side: wait until there is output (or the end, which reads as EIO).
            pollfd ready{master, POLLIN, 0};
            if (::poll(&ready, 1, -1) < 0 && errno != EINTR) return make_error(os_error());
            continue;
        }
        return make_error(os_error());
    }
}

ErrorOr<void> make_non_blocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return make_error(os_error());
    return {};
}

ErrorOr<std::size_t> write_some_terminal_input(int master, std::span<const std::uint8_t> bytes) {
    for (;;) {
        const ssize_t n = ::write(master, bytes.data(), bytes.size());
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno == EINTR) continue;
        // Zero means the terminal's input is full for now. The caller keeps what was not taken: if
        // 4 of 10 bytes go in, the other 6 are its to send again.
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        return make_error(os_error());
    }
}

// Meant for a blocking master: EAGAIN is returned as an error here, without telling how many bytes
// had already gone in.
ErrorOr<void> write_terminal_input(int master, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(master, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return make_error(os_error());
        }
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return {};
}

}  // namespace vantrel::process
