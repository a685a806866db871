/*
 * Reads a stored value's file into a generic JSON value and puts new text in place of an old file.
 * The writes all end in replace_file, which owns the temporary file and its steps, while a
 * callback decides how the bytes get in: as one finished string, or in pieces as the text is made.
 * Two writes of one file at once use different temporary files, and the later rename wins.
 */
#include "sdk/storage/stored_value.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <optional>

#include <fmt/format.h>

#include "base/fs/read_file.h"
#include "base/fs/unique_fd.h"
#include "base/fs/write_all.h"
#include "base/text/uuid.h"
#include "sdk/storage/storage_texts.h"

namespace vantrel::sdk::storage {

namespace {

std::unexpected<Error> failure(std::string_view text, std::string_view cause) {
    return make_error(fmt::format(fmt::runtime(text), cause));
}

// Reads errno, so no other system call may come between the failed one and this.
std::unexpected<Error> system_failure(std::string_view text) {
    return failure(text, Error::from_errno(errno).message);
}

// A stat that fails for any reason, a denied folder included, counts as no file, so the reader
// then answers null and not an error.
bool is_regular_file_at(const std::filesystem::path& file) {
    struct stat status {};
    return ::stat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

ErrorOr<json::Value> read_stored_value(const std::filesystem::path& file) {
    if (!is_regular_file_at(file)) return json::Value();
    const auto bytes = vantrel::fs::read_file(file);
    if (!bytes) return failure(texts::could_not_read, bytes.error().message);
    const auto node = json::parse(*bytes);
    if (!node) return failure(texts::invalid_json, node.error().message);
    return node->to_value();
}

// Staying in the target's folder keeps the rename within one file system; across two it would
// fail.
std::filesystem::path temporary_file_of(const std::filesystem::path& file) {
    return file.parent_path() / (file.stem().native() + "." + Uuid::new_v4().to_string() + ".tmp");
}

namespace {

// The steps around the text: a fresh temporary file, the text written into it by `fill`, then
// flushed to disk and renamed over the file.
ErrorOr<void> replace_file(const std::filesystem::path& file,
                           const std::function<ErrorOr<void>(int fd)>& fill) {
    const std::filesystem::path temporary = temporary_file_of(file);
    UniqueFd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!fd) return system_failure(texts::could_not_write);
    if (auto written = fill(fd.get()); !written) return failure(texts::could_not_write, written.error().message);
    // Flushed before the rename: otherwise a crash could leave the file's name on data that never
    // reached the disk.
    if (::fsync(fd.get()) != 0) return system_failure(texts::could_not_write);
    // Closed by hand so that a failed close is reported; release() keeps the destructor from
    // closing the same number again.
    if (::close(fd.release()) != 0) return system_failure(texts::could_not_write);
    if (::rename(temporary.c_str(), file.c_str()) != 0) return system_failure(texts::could_not_install);
    // The rename itself made durable, as every replacement of a file is.
    UniqueFd folder(::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder) ::fsync(folder.get());
    return {};
}

}  // namespace

ErrorOr<void> write_stored_text(const std::filesystem::path& file, std::string_view text) {
    return replace_file(file, [text](int fd) { return vantrel::fs::write_all(fd, text); });
}

ErrorOr<void> write_stored_value(const std::filesystem::path& file, const json::Node& value) {
    // The text goes to the file in pieces as it is made from the call's value.
    return replace_file(file, [&value](int fd) -> ErrorOr<void> {
        // The sink can answer just true or false, so the error itself is kept here. The call's own
        // result is dropped because a refused piece has already set `failed`.
        std::optional<Error> failed;
        write_stored_text(value, [&](std::string_view piece) {
            auto written = vantrel::fs::write_all(fd, piece);
            if (!written) failed = std::move(written).error();
            return !failed;
        });
        if (failed) return make_error(std::move(*failed));
        return {};
    });
}

ErrorOr<void> write_stored_value(const std::filesystem::path& file, const json::Value& value) {
    return write_stored_text(file, stored_text(value));
}

}  // namespace vantrel::sdk::storage
