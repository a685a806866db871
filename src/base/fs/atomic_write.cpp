/*
 * Replaces a file by filling a temporary sibling and renaming it over the target. The steps run in
 * a fixed order: create, set permissions, write, flush, close, rename, flush the folder. A guard
 * object tracks the temporary file, so every early return cleans up, and each failure is tagged as
 * belonging to the write or the install step.
 */
#include "base/fs/atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "base/fs/write_all.h"

namespace vantrel::fs {

namespace {

struct TempFile {
    std::string path;
    int fd = -1;
    // Set only after the rename; from then on the temporary name no longer exists and must not be
    // unlinked.
    bool committed = false;
    ~TempFile() {
        if (fd >= 0) ::close(fd);
        if (!committed && !path.empty()) ::unlink(path.c_str());
    }
};

// The temporary file's name: "." + the target's name + ".tmp-XXXXXX", so that a leftover of a
// save that was killed can be told by its name. Long names are cut so that the temporary name
// stays within a file name's 255 bytes (at a character boundary of UTF-8 names).
std::string temporary_name(const std::string& name) {
    constexpr std::size_t kNameMax = 255;
    constexpr std::string_view kSuffix = ".tmp-XXXXXX";
    // 255 - 1 for the dot - 11 for the suffix leaves 243 bytes of the target's name.
    const std::size_t room = kNameMax - 1 - kSuffix.size();
    std::size_t keep = std::min(name.size(), room);
    // name[keep] is the first byte cut off; while it is a UTF-8 continuation byte, the cut would
    // split a character. With a two-byte character at 242 and 243, keep goes from 243 to 242 and
    // the whole character is dropped.
    if (keep < name.size())
        while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    return "." + name.substr(0, keep) + std::string(kSuffix);
}

}  // namespace

std::expected<void, AtomicWriteFailure> write_file_atomically_by_steps(const std::filesystem::path& target,
                                                                       std::string_view bytes,
                                                                       AtomicWriteOptions options) {
    const auto failed = [](AtomicWriteStep step, Error error) {
        return std::unexpected(AtomicWriteFailure{step, std::move(error)});
    };
    auto folder = target.parent_path();
    if (folder.empty()) folder = ".";
    mode_t mode = options.mode;
    struct stat existing {};
    // The mask drops the file type bits and keeps the permission, set-id and sticky bits. If stat
    // fails, as for a new file, options.mode stands.
    if (options.keep_existing_mode && ::stat(target.c_str(), &existing) == 0) mode = existing.st_mode & 07777;

    TempFile temp;
    temp.path = (folder / temporary_name(target.filename().string())).string();
    // mkostemp replaces the X's inside temp.path itself, so the later rename and unlink use the
    // real name.
    temp.fd = ::mkostemp(temp.path.data(), O_CLOEXEC);
    if (temp.fd < 0) {
        int err = errno;
        // Nothing was created, so the empty path keeps the destructor from unlinking anything.
        temp.path.clear();
        return failed(AtomicWriteStep::write, Error::from_errno(err));
    }
    // mkostemp creates the file as 0600; fchmod sets the exact mode, unaffected by the umask.
    if (::fchmod(temp.fd, mode) != 0) return failed(AtomicWriteStep::write, Error::from_errno(errno));
    if (auto written = write_all(temp.fd, bytes); !written)
        return failed(AtomicWriteStep::write, std::move(written.error()));
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // an incomplete file.
    if (::fsync(temp.fd) != 0) return failed(AtomicWriteStep::write, Error::from_errno(errno));
    int fd = temp.fd;
    // Given up before closing, so the destructor can't close the same number again, even when
    // close fails.
    temp.fd = -1;
    if (::close(fd) != 0) return failed(AtomicWriteStep::write, Error::from_errno(errno));
    if (::rename(temp.path.c_str(), target.c_str()) != 0)
        return failed(AtomicWriteStep::install, Error::from_errno(errno));
    temp.committed = true;
    // Make the rename itself durable.
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Errors here are ignored, since the target already has its new content.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

ErrorOr<void> write_file_atomically(const std::filesystem::path& target, std::string_view bytes,
                                    AtomicWriteOptions options) {
    auto written = write_file_atomically_by_steps(target, bytes, options);
    if (!written) return make_error(std::move(written.error().error));
    return {};
}

}  // namespace vantrel::fs
