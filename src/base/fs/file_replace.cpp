#include "base/fs/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <fstream>
#include <string>
#include <system_error>

#include "base/fs/atomic_write.h"
#include "base/text/utf8.h"
#include "base/fs/unique_fd.h"

namespace vantrel::fs {

namespace {

namespace stdfs = std::filesystem;

// The process's file-creation mask, read without changing it; 022 when it cannot be read.
mode_t current_umask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (!line.starts_with("Umask:")) continue;
        const std::string_view digits = text::trim_ascii(std::string_view(line).substr(6));
        unsigned mask = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), mask, 8);
        if (ec == std::errc{} && end == digits.data() + digits.size()) return static_cast<mode_t>(mask & 0777);
        break;
    }
    return 022;
}

// The file a chain of symbolic links ends at (the path itself when it is no link).
stdfs::path follow_links(stdfs::path path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) break;
        std::error_code ec;
        const stdfs::path target = stdfs::read_symlink(path, ec);
        if (ec) break;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return path;
}

ErrorOr<void> write_in_place(const stdfs::path& path, std::string_view bytes) {
    const UniqueFd fd(::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (!fd) return make_error(Error::from_errno(errno));
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd.get(), bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return make_error(Error::from_errno(errno));
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

}  // namespace

ErrorOr<void> replace_file_contents(const stdfs::path& path, std::string_view bytes) {
    const stdfs::path target = follow_links(path);
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return make_error(Error::from_errno(EISDIR));
        if (!S_ISREG(info.st_mode)) return write_in_place(target, bytes);
        // A rename needs only the folder's permission; the file's own must be honoured too.
        if (::access(target.c_str(), W_OK) != 0) return make_error(Error::from_errno(errno));
        // A writable file in a folder that takes no new files can only be written in place.
        stdfs::path folder = target.parent_path();
        if (folder.empty()) folder = ".";
        if (::access(folder.c_str(), W_OK | X_OK) != 0) return write_in_place(target, bytes);
    }
    const AtomicWriteOptions options{.mode = static_cast<mode_t>(0666 & ~current_umask()), .keep_existing_mode = true};
    return write_file_atomically(target, bytes, options);
}

ErrorOr<void> create_parent_folders(const stdfs::path& path) {
    const stdfs::path parent = path.parent_path();
    if (parent.empty()) return {};
    std::error_code ec;
    stdfs::create_directories(parent, ec);
    if (ec) return make_error(Error::from_errno(ec.value()));
    return {};
}

}  // namespace vantrel::fs
