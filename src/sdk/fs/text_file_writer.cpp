#include "sdk/fs/text_file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "base/fs/unique_fd.h"
#include "base/fs/write_all.h"
#include "base/text/uuid.h"
#include "sdk/fs/fs_texts.h"
#include "sdk/fs/system_path.h"

namespace vantrel::sdk::fs {

namespace {

// Drops trailing separators and "." components, keeping a lone root.
std::string_view trim_end(std::string_view path) {
    for (;;) {
        if (path.size() > 1 && path.ends_with('/')) {
            path.remove_suffix(1);
        } else if (path.ends_with("/.")) {
            path.remove_suffix(1);
        } else {
            return path;
        }
    }
}

// The path without its last component; nothing when only the root is left.
std::optional<std::string> parent_folder(std::string_view path) {
    const std::string_view trimmed = trim_end(path);
    if (trimmed.empty() || trimmed == "/") return std::nullopt;
    const std::size_t slash = trimmed.rfind('/');
    if (slash == std::string_view::npos) return std::string();
    return std::string(trim_end(trimmed.substr(0, slash + 1)));
}

bool is_folder(const char* path) {
    struct stat status {};
    return ::stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

// Makes the folder and every missing one above it; an existing folder is fine.
ErrorOr<void> create_folders(const std::string& folder) {
    if (folder.empty()) return {};
    const char* path = TRY(system_path(folder));
    if (::mkdir(path, 0777) == 0) return {};
    if (errno != ENOENT) {
        const int error = errno;
        if (is_folder(path)) return {};
        return make_error(Error::from_errno(error));
    }
    const auto parent = parent_folder(folder);
    if (!parent) return make_error("failed to create whole tree");
    TRY(create_folders(*parent));
    if (::mkdir(path, 0777) == 0) return {};
    const int error = errno;
    if (is_folder(path)) return {};
    return make_error(Error::from_errno(error));
}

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
