/*
 * Collects what a child writes to its two pipes, then waits for it and returns its exit status
 * with the output. One poll loop watches both pipes and the stop descriptor, and it blocks the
 * calling thread until the pipes end or a stop arrives.
 */
#include "subsystems/tov/server/logic/command_capture.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace vantrel::tov {

ErrorOr<CapturedCommand> capture_command(process::Child& command, int stop_fd) {
    CapturedCommand captured;
    UniqueFd out = command.take_stdout();
    UniqueFd err = command.take_stderr();
    while (out || err) {
        pollfd fds[3];
        nfds_t n = 0;
        if (out) fds[n++] = {out.get(), POLLIN, 0};
        if (err) fds[n++] = {err.get(), POLLIN, 0};
        // Open pipes fill the first slots, so the stop descriptor sits at index 1 or 2 while n
        // still counts the pipes alone.
        fds[n] = {stop_fd, POLLIN, 0};
        if (::poll(fds, n + 1, -1) < 0) {
            if (errno == EINTR) continue;
            return make_error(Error::from_errno(errno));
        }
        if (fds[n].revents != 0) break;
        for (nfds_t i = 0; i < n; ++i) {
            if (fds[i].revents == 0) continue;
            bool is_out = out && fds[i].fd == out.get();
            char buffer[8192];
            ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            // End of file and a read error both close this pipe, which drops it from the next
            // poll.
            if (got <= 0) {
                (is_out ? out : err).reset();
                continue;
            }
            (is_out ? captured.out : captured.err).append(buffer, static_cast<std::size_t>(got));
        }
    }
    captured.status = TRY(command.wait());
    return captured;
}

}  // namespace vantrel::tov
