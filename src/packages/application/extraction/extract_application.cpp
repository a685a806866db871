#include "packages/application/extraction/extract_application.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "base/fs/unique_fd.h"
#include "base/text/utf8.h"
#include "base/zip/archive.h"
#include "base/zip/extract_all.h"
#include "packages/application/extraction/archive_checks.h"
#include "packages/application/extraction/extracted_manifest.h"
#include "packages/application/extraction/extraction_texts.h"
#include "packages/application/extraction/staging_folder.h"

namespace vantrel::packages::extraction {

namespace {

namespace stdfs = std::filesystem;

std::string shown(const stdfs::path& path) { return text::from_utf8_lossy(path.native()); }

// The system's own text at the bottom of an error's causes.
const std::string& system_text(const Error& error) {
    const Error* innermost = &error;
    while (innermost->cause) innermost = innermost->cause.get();
    return innermost->message;
}

// The archive's directory is read only when it declares no more entries than the mode accepts.
ErrorOr<zip::Archive> open_archive(const stdfs::path& path) {
    // O_NONBLOCK: a FIFO is refused by the reader at once instead of waiting for a writer.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd) return make_error(texts::could_not_open(shown(path), Error::from_errno(errno).message));
    auto archive = zip::Archive::open(std::move(fd), shown(path), {.max_entries = max_entries});
    if (!archive) return make_error(texts::could_not_read(shown(path), archive.error().chain()));
    return archive;
}

// The destination's own entry, the trailing separators dropped so that a link is looked at
// itself rather than followed.
stdfs::path without_trailing_separators(const stdfs::path& path) {
    std::string text = path.native();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

// The destination exists as a folder, with nothing in it, and is no symbolic link (a package
// unpacked through one would land where discovery never looks). True when this run made it.
ErrorOr<bool> prepare_destination(const stdfs::path& destination) {
    struct stat own {};
    const bool existed = ::lstat(without_trailing_separators(destination).c_str(), &own) == 0;
    if (existed && S_ISLNK(own.st_mode)) return make_error(texts::destination_is_link(shown(destination)));
    std::error_code ec;
    stdfs::create_directories(destination, ec);
    if (ec) return make_error(texts::could_not_create(shown(destination), Error::from_errno(ec.value()).message));
    stdfs::directory_iterator listing(destination, ec);
    if (ec) return make_error(texts::could_not_inspect(shown(destination), Error::from_errno(ec.value()).message));
    if (listing != stdfs::directory_iterator()) return make_error(texts::not_empty(shown(destination)));
    return !existed;
}

// An entry's failure in the mode's words, naming the place in the destination it was meant for.
Error describe(const zip::Archive& archive, const stdfs::path& destination, const zip::ExtractFailure& failure) {
    const zip::Entry& entry = archive.entries()[failure.index];
    const stdfs::path target = destination / entry.name;
    switch (failure.step) {
        case zip::ExtractStep::open_entry:
            return Error(texts::could_not_read_entry(failure.index, failure.cause.chain()));
        case zip::ExtractStep::unsafe_name:
            return Error(texts::unsafe_path(failure.index));
        case zip::ExtractStep::symbolic_link:
            return Error(texts::symbolic_link(failure.index));
        case zip::ExtractStep::create_folder:
            return Error(texts::could_not_create(shown(entry.is_directory() ? target : target.parent_path()),
                                                 system_text(failure.cause)));
        case zip::ExtractStep::create_file:
            return Error(texts::could_not_create(shown(target), system_text(failure.cause)));
        case zip::ExtractStep::write_contents:
            return Error(texts::could_not_extract(shown(target), failure.cause.chain()));
        case zip::ExtractStep::set_permissions:
            return Error(texts::could_not_set_permissions(shown(target), system_text(failure.cause)));
    }
    return failure.cause;
}

}  // namespace

ErrorOr<void> extract_application(const stdfs::path& archive_path, const stdfs::path& destination) {
    const zip::Archive archive = TRY(open_archive(archive_path));
    TRY(check_archive_before_writing(archive));
    const bool created = TRY(prepare_destination(destination));

    auto unpacked = [&]() -> ErrorOr<void> {
        auto staging = StagingFolder::beside(destination);
        if (!staging) return make_error(texts::could_not_create(shown(destination), staging.error().message));
        TRY(zip::extract_all(archive, staging->package(),
                             {.refuse_symlinks = true,
                              .apply_permissions = true,
                              .describe_failure = [&](const zip::ExtractFailure& failure) {
                                  return describe(archive, destination, failure);
                              }}));
        TRY(read_extracted_manifest_id(staging->package(), destination));
        if (auto moved = staging->move_into_place(); !moved)
            return make_error(texts::could_not_move_into_place(shown(destination), moved.error().message));
        return {};
    }();
    // A destination that this run made goes again with the refusal (only while it is empty).
    if (!unpacked && created) ::rmdir(destination.c_str());
    return unpacked;
}

}  // namespace vantrel::packages::extraction
