/*
 * Reads a file whole and condenses it into values that can be compared with an earlier reading. A
 * failure at any step gives no fingerprint rather than a partial one.
 */
#include "subsystems/tov/server/logic/file_fingerprint.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/fs/unique_fd.h"

namespace vantrel::tov {

std::optional<FileFingerprint> fingerprint_file(const std::filesystem::path& path) {
    const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file) return std::nullopt;
    const int fd = file.get();
    struct stat st {};
    // Asking the descriptor, not the path, ties the metadata to the file read below, even if the
    // path is replaced meanwhile.
    if (::fstat(fd, &st) != 0) return std::nullopt;
    FileFingerprint print;
    print.size = static_cast<std::uintmax_t>(st.st_size);
    print.modified_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        // The cast keeps bytes from 0x80 up from being sign-extended into the upper hash bits.
        for (ssize_t i = 0; i < got; ++i) hash = (hash ^ static_cast<unsigned char>(buffer[i])) * 0x100000001b3ULL;
    }
    print.content_hash = hash;
    return print;
}

}  // namespace vantrel::tov
