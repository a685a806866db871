/*
 * Turns a filesystem path into a Unix socket address, or an error when the path is empty or does
 * not fit.
 */
#include "shell/desktop/instance/unix_socket_address.h"

#include <sys/socket.h>

#include <cstring>

#include <fmt/format.h>

namespace vantrel::shell::desktop {

ErrorOr<sockaddr_un> unix_socket_address(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string& text = path.native();
    // A length equal to the array is refused as well, so the zeroed address keeps a NUL after the
    // copied bytes.
    if (text.empty() || text.size() >= sizeof address.sun_path)
        return make_error(fmt::format("socket path {} is too long", text));
    std::memcpy(address.sun_path, text.data(), text.size());
    return address;
}

}  // namespace vantrel::shell::desktop
