/*
 * Writes a byte string in a loop until all of it is out or an error ends it; write_all() only
 * turns the returned errno into an error value.
 */
#include "term/fd_write.h"

#include <cerrno>

#include <poll.h>
#include <unistd.h>

namespace tuiostrel::term {

int write_all_raw(int fd, const char* data, std::size_t size) noexcept {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd wait{fd, POLLOUT, 0};
            if (::poll(&wait, 1, -1) < 0 && errno != EINTR) return errno;
            continue;
        }
        // A write that returns 0 has no errno to report, so EIO ends the loop instead of letting
        // it spin.
        return n < 0 ? errno : EIO;
    }
    return 0;
}

vantrel::ErrorOr<void> write_all(int fd, std::string_view bytes) {
    if (int err = write_all_raw(fd, bytes.data(), bytes.size()); err != 0) {
        return vantrel::make_error(vantrel::Error::from_errno(err));
    }
    return {};
}

}  // namespace tuiostrel::term
