#include "subsystems/tov/server/logic/file_reads.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "base/text/utf8.h"
#include "base/fs/unique_fd.h"
#include "subsystems/tov/server/logic/request_path.h"

namespace vantrel::tov {

namespace {

// The file's bytes up to the end or to the first failed read; empty when it cannot be opened.
std::string read_contents(const std::string& path) {
    std::string bytes;
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) return bytes;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return bytes;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

// The bytes of the file a request names; empty when the path names no file.
std::string read_requested_file(const IfsPost& request) {
    const auto path = decode_request_path(request.path);
    return path ? read_contents(*path) : std::string();
}

}  // namespace

std::string read_file_text(const IfsPost& request) {
    std::string bytes = read_requested_file(request);
    if (!text::is_valid_utf8(bytes)) return {};
    return bytes;
}

std::string read_file_bytes(const IfsPost& request) { return read_requested_file(request); }

}  // namespace vantrel::tov
