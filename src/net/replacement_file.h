// A temporary file next to the file it will replace: written, flushed, then renamed over the
// target. Dropped without commit(), it is removed and the target stays as it was.
#pragma once

#include <filesystem>
#include <sys/types.h>

#include "base/error.h"

namespace vantrel::net {

class ReplacementFile {
public:
    // Creates the temporary file (permission bits `mode` before the umask) in the target's
    // folder. A target that is a folder fails with EISDIR's text.
    static ErrorOr<ReplacementFile> create(const std::filesystem::path& target, mode_t mode);

    ReplacementFile(ReplacementFile&& other) noexcept;
    ReplacementFile& operator=(ReplacementFile&&) = delete;
    ~ReplacementFile();

    [[nodiscard]] int fd() const { return fd_; }
    ErrorOr<void> write(const char* data, std::size_t size);
    // Gives the file the permissions of the target it replaces (when there is one), flushes it
    // to disk and renames it over the target.
    ErrorOr<void> commit();

private:
    ReplacementFile(std::filesystem::path target, std::filesystem::path temporary, int fd)
        : target_(std::move(target)), temporary_(std::move(temporary)), fd_(fd) {}
    void discard() noexcept;

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    int fd_ = -1;
};

}  // namespace vantrel::net
