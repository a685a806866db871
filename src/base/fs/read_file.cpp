/*
 * Reads a file in blocks of up to 64 KiB until a read returns zero, so the result doesn't depend
 * on the size the system reports for the file.
 */
#include "base/fs/read_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "base/fs/unique_fd.h"

namespace vantrel::fs {

ErrorOr<std::string> read_file(const std::filesystem::path& path) {
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) return make_error(Error::from_errno(errno));
    std::string bytes;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            // A signal interrupted the read before any data arrived; trying again loses nothing.
            if (errno == EINTR) continue;
            return make_error(Error::from_errno(errno));
        }
        if (n == 0) return bytes;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

}  // namespace vantrel::fs
