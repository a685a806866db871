#include "shell/desktop/instance/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include <fmt/format.h>

#include "base/fs/unique_fd.h"
#include "shell/desktop/instance/launch_hand_over.h"
#include "shell/desktop/instance/private_folder.h"
#include "shell/desktop/instance/unix_socket_address.h"

namespace vantrel::shell::desktop {

namespace {

// Holds an exclusive lock on a file for as long as it lives; closing the descriptor releases it.
class FileLock {
public:
    static ErrorOr<FileLock> acquire(const std::filesystem::path& path) {
        UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!fd) return make_error(Error::from_errno_with_context(errno, fmt::format("could not open {}", path.string())));
        while (::flock(fd.get(), LOCK_EX) != 0) {
            if (errno != EINTR)
                return make_error(Error::from_errno_with_context(errno, fmt::format("could not lock {}", path.string())));
        }
        return FileLock(std::move(fd));
    }
    void release() { fd_.reset(); }

private:
    explicit FileLock(UniqueFd fd) : fd_(std::move(fd)) {}
    UniqueFd fd_;
};

ErrorOr<UniqueFd> listen_at(const std::filesystem::path& path) {
    auto address = TRY(unix_socket_address(path));
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd) return make_error(Error::from_errno_with_context(errno, "could not create the instance socket"));
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return make_error(Error::from_errno_with_context(errno, fmt::format("could not bind {}", path.string())));
    if (::listen(fd.get(), 16) != 0)
        return make_error(Error::from_errno_with_context(errno, fmt::format("could not listen on {}", path.string())));
    return fd;
}

}  // namespace

ErrorOr<SingleInstanceClaim> claim_single_instance(const InstanceLaunch& launch,
                                                   InstanceListener::OnLaunch on_second_instance,
                                                   const SingleInstanceOptions& options) {
    std::filesystem::path folder = options.folder;
    if (folder.empty())
        folder = TRY(private_folder(options.program));
    else
        TRY(ensure_private_folder(folder));
    const auto socket_path = folder / options.socket_name;

    const auto deadline = std::chrono::steady_clock::now() + options.hand_over_time_limit;
    auto lock = TRY(FileLock::acquire(folder / (options.socket_name + ".lock")));
    // The lock is held from the probe to the listen, so two launches never both find the socket
    // free. It is let go before the hand-over, which waits for the other instance.
    auto connection = TRY(connect_to_instance(socket_path, deadline));
    if (connection) {
        lock.release();
        TRY(send_launch(*connection, launch, deadline));
        return SingleInstanceClaim{};
    }
    // Nothing listens: whatever is at the path is left over from an instance that is gone.
    if (::unlink(socket_path.c_str()) != 0 && errno != ENOENT)
        return make_error(Error::from_errno_with_context(errno, fmt::format("could not remove {}", socket_path.string())));
    auto socket_fd = TRY(listen_at(socket_path));
    auto listener = TRY(InstanceListener::start(std::move(socket_fd), socket_path, std::move(on_second_instance),
                                                options.context));
    return SingleInstanceClaim{std::move(listener)};
}

InstanceLaunch current_launch(int argc, const char* const* argv) {
    InstanceLaunch launch;
    for (int i = 0; i < argc; ++i) launch.args.emplace_back(argv[i]);
    std::error_code ec;
    launch.cwd = std::filesystem::current_path(ec).string();
    return launch;
}

}  // namespace vantrel::shell::desktop
