// A pseudo-terminal and a pipe for the terminal tests, closed at the end of the test.
#pragma once

#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace tuiostrel::term::testing {

// Owns one descriptor, with -1 for none. Declaring the moves removes the copies, so two objects do
// not close the same number.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    // The old descriptor is not closed here but handed to other, whose destructor closes it. For a
    // temporary that is the end of the statement.
    Fd& operator=(Fd&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~Fd() { reset(); }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    [[nodiscard]] int get() const { return fd_; }

private:
    int fd_;
};

struct Pty {
    Fd master;
    Fd slave;

    // The slave can be opened only after grantpt and unlockpt. O_NOCTTY keeps the pty from
    // becoming the test process's controlling terminal. On a throw, the Fd members close what was
    // already open.
    static Pty open(std::uint16_t columns, std::uint16_t rows) {
        Pty pty;
        pty.master = Fd(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
        if (pty.master.get() < 0 || ::grantpt(pty.master.get()) != 0 || ::unlockpt(pty.master.get()) != 0) {
            throw std::runtime_error("no pseudo-terminal");
        }
        char name[128];
        if (::ptsname_r(pty.master.get(), name, sizeof name) != 0) throw std::runtime_error("ptsname");
        pty.slave = Fd(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
        if (pty.slave.get() < 0) throw std::runtime_error("opening the pty's slave");
        pty.resize(columns, rows);
        return pty;
    }

    void resize(std::uint16_t columns, std::uint16_t rows) const {
        winsize ws{};
        ws.ws_col = columns;
        ws.ws_row = rows;
        ::ioctl(master.get(), TIOCSWINSZ, &ws);
    }

    [[nodiscard]] termios settings() const {
        termios t{};
        ::tcgetattr(slave.get(), &t);
        return t;
    }
};

// Compares field by field, because the raw bytes of two structs may differ in padding.
inline bool same_settings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

// A pipe whose read end never blocks: read_all() gives what has been written so far.
struct Pipe {
    Fd read;
    Fd write;

    static Pipe open() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
        return Pipe{Fd(fds[0]), Fd(fds[1])};
    }

    [[nodiscard]] std::string read_all() const {
        std::string out;
        char buffer[4096];
        for (;;) {
            ssize_t n = ::read(read.get(), buffer, sizeof buffer);
            // Stops when the pipe is empty (-1) or when the write end is closed (0). What was read
            // is gone from the pipe, so the next call returns only newer output.
            if (n <= 0) break;
            out.append(buffer, static_cast<std::size_t>(n));
        }
        return out;
    }
};

}  // namespace tuiostrel::term::testing
