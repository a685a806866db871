/*
 * Delivers a launch to the instance listening on a Unix socket and reports whether one was there.
 * The sockets are non-blocking and the waiting is done in poll, against a deadline fixed at the
 * start, so connecting, sending and receiving the answer draw on one time budget. A missing
 * listener is an ordinary result rather than an error, which lets the caller take the role itself.
 */
#include "shell/desktop/instance/launch_hand_over.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "shell/desktop/instance/unix_socket_address.h"

namespace vantrel::shell::desktop {

namespace {

using Clock = std::chrono::steady_clock;

const char* const kNoAnswer = "the running instance did not answer in time";

// Waits for `events` on `fd` until `deadline`; false when the time is up.
ErrorOr<bool> wait_for(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        // Rounded up, so 0.4 ms left becomes 1 and still gets a poll; rounding down would give 0
        // and end the wait early. It is computed anew each round, so signals do not prolong the
        // wait.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, static_cast<int>(left.count()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return make_error(Error::from_errno(errno));
        // When poll times out, n is 0 and the loop goes round once more, where the check of the
        // time left decides.
        if (n > 0) return true;
    }
}

}  // namespace

ErrorOr<std::optional<UniqueFd>> connect_to_instance(const std::filesystem::path& socket_path,
                                                              Clock::time_point deadline) {
    auto address = TRY(unix_socket_address(socket_path));
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd) return make_error(Error::from_errno_with_context(errno, "could not create a socket"));
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return std::optional<UniqueFd>(std::move(fd));
    // Saved at once, before another call can overwrite errno.
    const int err = errno;
    // No socket file, a socket file whose listener has gone, or some other file in its place.
    if (err == ENOENT || err == ECONNREFUSED) return std::optional<UniqueFd>();
    if (err != EAGAIN && err != EINPROGRESS)
        return make_error(Error::from_errno_with_context(err, "could not reach the running instance"));
    // The listener's backlog is full: wait for it to make room.
    if (!TRY(wait_for(fd.get(), POLLOUT, deadline))) return make_error(kNoAnswer);
    int so_error = 0;
    socklen_t len = sizeof so_error;
    if (::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &so_error, &len) != 0) so_error = errno;
    if (so_error == ECONNREFUSED) return std::optional<UniqueFd>();
    if (so_error != 0) return make_error(Error::from_errno_with_context(so_error, "could not reach the running instance"));
    return std::optional<UniqueFd>(std::move(fd));
}

// The connection must be non-blocking, or send and recv could wait past the deadline. It stays
// open afterwards; closing it is up to the caller.
ErrorOr<void> send_launch(const UniqueFd& connection, const InstanceLaunch& launch,
                          Clock::time_point deadline) {
    const int fd = connection.get();
    const std::string line = encode_launch(launch);
    std::size_t sent = 0;
    while (sent < line.size()) {
        // May take only part of the line, hence the offset. MSG_NOSIGNAL makes a vanished peer an
        // EPIPE error instead of a SIGPIPE, which by default ends the process.
        const ssize_t n = ::send(fd, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (n >= 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return make_error(Error::from_errno_with_context(errno, "could not send the launch to the running instance"));
        if (!TRY(wait_for(fd, POLLOUT, deadline))) return make_error(kNoAnswer);
    }
    std::string answer;
    // The answer may come in pieces: "o" and then "k\n" give sizes 1 and 3, and 3 ends the loop.
    while (answer.size() < kLaunchAcknowledgement.size()) {
        if (!TRY(wait_for(fd, POLLIN, deadline))) return make_error(kNoAnswer);
        char chunk[16];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (n < 0)
            return make_error(Error::from_errno_with_context(errno, "could not read the running instance's answer"));
        // The peer closed early, as the listener does with a message it refuses; the comparison
        // below then reports the short answer as an error.
        if (n == 0) break;
        answer.append(chunk, static_cast<std::size_t>(n));
    }
    if (answer != kLaunchAcknowledgement) return make_error("the running instance did not acknowledge the launch");
    return {};
}

ErrorOr<HandOver> hand_over_launch(const std::filesystem::path& socket_path, const InstanceLaunch& launch,
                                   std::chrono::milliseconds time_limit) {
    const auto deadline = Clock::now() + time_limit;
    auto connection = TRY(connect_to_instance(socket_path, deadline));
    if (!connection) return HandOver::no_listener;
    // A failure here is an error and not no_listener: an instance was reached, and it may have
    // received the launch even if its answer did not arrive.
    TRY(send_launch(*connection, launch, deadline));
    return HandOver::delivered;
}

}  // namespace vantrel::shell::desktop
