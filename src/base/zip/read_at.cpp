/*
 * Repeats pread, which leaves the descriptor's own position alone, until the size is reached or
 * the file ends.
 */
#include "base/zip/read_at.h"

#include <unistd.h>

#include <cerrno>

namespace vantrel::zip {

ErrorOr<std::string> read_at(int fd, std::uint64_t offset, std::size_t size) {
    // The whole size is allocated before the first read, so callers should bound a size taken from
    // a file.
    std::string out(size, '\0');
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, out.data() + got, size - got, static_cast<off_t>(offset + got));
        if (n < 0) {
            if (errno == EINTR) continue;
            return make_error(Error::from_errno(errno));
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    out.resize(got);
    return out;
}

}  // namespace vantrel::zip
