#include "sdk/fs/text_file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "base/fs/unique_fd.h"
#include "base/fs/write_all.h"
#include "base/text/uuid.h"
#include "sdk/fs/folder_creation.h"
#include "sdk/fs/fs_texts.h"
#include "sdk/fs/system_path.h"

namespace vantrel::sdk::fs {

namespace {

// The permission bits that the new file takes over: those of a regular file at the target.
std::optional<mode_t> replaced_mode(const std::string& target) {
    const auto path = system_path(target);
    struct stat status {};
    if (!path || ::lstat(*path, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return status.st_mode & 07777;
}

// The temporary file, removed unless it was renamed onto the target.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        fd_.reset();
        if (created_ && !installed_) ::unlink(path_.c_str());
    }

    [[nodiscard]] const std::string& path() const { return path_; }

    // Creates (or empties) it, writes the bytes, gives it `mode` when there is one, flushes and closes it.
    ErrorOr<void> write(std::string_view bytes, std::optional<mode_t> mode) {
        fd_.reset(::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
        if (!fd_) return make_error(Error::from_errno(errno));
        created_ = true;
        TRY(vantrel::fs::write_all(fd_.get(), bytes));
        if (mode && ::fchmod(fd_.get(), *mode) != 0) return make_error(Error::from_errno(errno));
        if (::fsync(fd_.get()) != 0) return make_error(Error::from_errno(errno));
        if (::close(fd_.release()) != 0) return make_error(Error::from_errno(errno));
        return {};
    }

    ErrorOr<void> rename_onto(const std::string& target) {
        const char* path = TRY(system_path(target));
        if (::rename(path_.c_str(), path) != 0) return make_error(Error::from_errno(errno));
        installed_ = true;
        return {};
    }

private:
    std::string path_;
    UniqueFd fd_;
    bool created_ = false;
    bool installed_ = false;
};

// Makes a rename in the folder durable; a failure changes nothing about the file in place.
void flush_folder(const std::string& folder) {
    const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd) ::fsync(fd.get());
}

}  // namespace

ErrorOr<void> write_text_file(const std::string& target, std::string_view contents) {
    const auto parent = parent_folder(target);
    if (!parent) return make_error(std::string(texts::no_parent_folder));
    if (auto made = create_folders(*parent); !made)
        return make_error(texts::could_not_create(*parent, made.error().message));

    TemporaryFile temporary(join_path(*parent, ".vantrel-" + Uuid::new_v4().to_string() + ".tmp"));
    if (auto written = temporary.write(contents, replaced_mode(target)); !written)
        return make_error(texts::could_not_write(temporary.path(), written.error().message));
    if (auto installed = temporary.rename_onto(target); !installed)
        return make_error(texts::could_not_install(target, installed.error().message));
    flush_folder(*parent);
    return {};
}

}  // namespace vantrel::sdk::fs
