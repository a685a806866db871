#include "packages/application/extraction/extract_application.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <system_error>

#include "base/fs/read_file.h"
#include "base/fs/unique_fd.h"
#include "base/json/node.h"
#include "base/text/utf8.h"
#include "base/zip/archive.h"
#include "base/zip/extract_all.h"
#include "packages/application/extraction/extraction_texts.h"
#include "packages/application/extraction/staging_folder.h"
#include "packages/manifest/manifest_texts.h"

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

// The checks that come before anything is written: at most max_entries entries (as the end
// records declare them: the archive is opened with that limit, so that a larger directory is
// never read), each entry's local header there, and the declared uncompressed sizes, summed in
// archive order, at most max_total_size (a sum that overflows 64 bits is over it). The first
// failure's text.
ErrorOr<void> check_archive_before_writing(const zip::Archive& archive) {
    const auto& entries = archive.entries();
    if (archive.declared_entries() > max_entries) return make_error(texts::too_many_entries());
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (auto header = archive.check_local_header(i); !header)
            return make_error(texts::could_not_inspect_entry(i, header.error().chain()));
        if (__builtin_add_overflow(total, entries[i].uncompressed_size, &total) || total > max_total_size)
            return make_error(texts::over_size_limit());
    }
    return {};
}

// The check that ends an extraction: the "id" of the manifest at the top of `package`, the file
// read as UTF-8, parsed as JSON, an object whose "id" is a string (any string, the empty one too;
// the rest of the manifest is discovery's to check). Texts name the manifest as lying in
// `shown_as`, the folder the package is unpacked for.
ErrorOr<std::string> read_extracted_manifest_id(const stdfs::path& package, const stdfs::path& shown_as) {
    const std::string manifest_shown = text::from_utf8_lossy((shown_as / packages::texts::manifest_file_name).native());
    auto text = fs::read_file(package / packages::texts::manifest_file_name);
    if (!text) return make_error(texts::could_not_read(manifest_shown, text.error().message));
    if (!text::is_valid_utf8(*text))
        return make_error(texts::could_not_read(manifest_shown, packages::texts::not_utf8));
    auto manifest = json::parse(*text);
    if (!manifest) return make_error(texts::could_not_parse(manifest_shown, manifest.error().message));
    // As in the JSON value, the last of repeated "id" members is the one that counts.
    const json::Node* id = nullptr;
    if (manifest->kind() == json::Node::Kind::object)
        for (const auto& [key, value] : manifest->members())
            if (key == "id") id = &value;
    if (id == nullptr || id->kind() != json::Node::Kind::string) return make_error(texts::no_valid_id(manifest_shown));
    return id->as_string();
}

// The destination's own entry, the trailing separators dropped so that a link is looked at
// itself rather than followed.
stdfs::path without_trailing_separators(const stdfs::path& path) {
    std::string text = path.native();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

// The destination, before the package is unpacked beside it: no symbolic link (a package
// unpacked through one would land where discovery never looks), and when it is there, a folder
// with nothing in it. A destination that is not there yet is made with the staging folder, and so
// are its missing parents.
ErrorOr<void> check_destination(const stdfs::path& destination) {
    const stdfs::path own = without_trailing_separators(destination);
    struct stat st {};
    if (::lstat(own.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return make_error(texts::destination_is_link(shown(destination)));
    if (::stat(destination.c_str(), &st) != 0) {
        if (errno == ENOENT) return {};
        return make_error(texts::could_not_create(shown(destination), Error::from_errno(errno).message));
    }
    if (!S_ISDIR(st.st_mode)) return make_error(texts::could_not_create(shown(destination), Error::from_errno(ENOTDIR).message));
    std::error_code ec;
    stdfs::directory_iterator listing(destination, ec);
    if (ec) return make_error(texts::could_not_inspect(shown(destination), Error::from_errno(ec.value()).message));
    if (listing != stdfs::directory_iterator()) return make_error(texts::not_empty(shown(destination)));
    return {};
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
    TRY(check_destination(destination));
    auto staging = StagingFolder::beside(without_trailing_separators(destination));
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
}

}  // namespace vantrel::packages::extraction
