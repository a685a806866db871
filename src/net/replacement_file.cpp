/*
 * Replaces a file in one step: create() opens a uniquely named temporary file beside the target,
 * write() fills it, and commit() renames it over the target. The object owns both the descriptor
 * and the temporary file, and whatever it still owns is closed and unlinked on destruction.
 */
#include "net/replacement_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <random>

#include <fmt/format.h>

namespace vantrel::net {

namespace {

// Each call takes a new counter value, so threads get different tags; the process id separates a
// forked child that inherited the counter.
std::uint64_t random_tag() {
    static std::atomic<std::uint64_t> counter{std::random_device{}()};
    return counter.fetch_add(0x9E3779B97F4A7C15ULL) ^ static_cast<std::uint64_t>(::getpid());
}

}  // namespace

ErrorOr<ReplacementFile> ReplacementFile::create(const std::filesystem::path& target, mode_t mode) {
    if (target.empty()) return make_error(Error::from_errno(ENOENT));
    struct stat st {};
    // A folder is refused now, before data is written, since the rename in commit() could not
    // replace it with a file.
    if (::stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return make_error(Error::from_errno(EISDIR));
    std::filesystem::path folder = target.parent_path();
    // A bare "a.txt" has an empty parent path. Staying in the target's folder lets rename() work,
    // as it cannot cross file systems.
    if (folder.empty()) folder = ".";
    for (int attempt = 0;; ++attempt) {
        auto temporary = folder / fmt::format(".{}.{:016x}.part", target.filename().string(), random_tag());
        int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) return ReplacementFile(target, std::move(temporary), fd);
        // O_EXCL makes a taken name fail with EEXIST; only that is retried, for nine attempts in
        // all (0 to 8).
        if (errno != EEXIST || attempt == 8) return make_error(Error::from_errno(errno));
    }
}

ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : target_(std::move(other.target_)), temporary_(std::move(other.temporary_)), fd_(other.fd_) {
    // The moved-from object must own nothing, or its destructor would close the descriptor and
    // unlink the file the new object uses.
    other.fd_ = -1;
    other.temporary_.clear();
}

ReplacementFile::~ReplacementFile() { discard(); }

void ReplacementFile::discard() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

ErrorOr<void> ReplacementFile::write(const char* data, std::size_t size) {
    // write() may take fewer bytes than asked, so the loop goes on from where it stopped; an
    // interrupted call is repeated.
    while (size > 0) {
        ssize_t n = ::write(fd_, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return make_error(Error::from_errno(errno));
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return {};
}

ErrorOr<void> ReplacementFile::commit() {
    struct stat st {};
    if (::stat(target_.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::fchmod(fd_, st.st_mode & 07777) != 0)
        return make_error(Error::from_errno(errno));
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // incomplete contents.
    if (::fsync(fd_) != 0) return make_error(Error::from_errno(errno));
    int fd = fd_;
    // Cleared before close() so that discard() does not close the same number again, even when
    // close() reports an error.
    fd_ = -1;
    if (::close(fd) != 0) return make_error(Error::from_errno(errno));
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) return make_error(Error::from_errno(errno));
    // The temporary name no longer exists. On the failures above it stays set, so the destructor
    // removes the file.
    temporary_.clear();
    return {};
}

}  // namespace vantrel::net
