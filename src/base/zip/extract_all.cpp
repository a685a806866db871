/*
 * Unpacks entries one after the other, each passing through opening, the name check, folder
 * creation, writing and permissions. A step that fails returns an ExtractFailure with the entry's
 * index and the step, and extract_all turns it into the final error, through the caller's
 * describe_failure or the default wording here. All creation starts from one descriptor of the
 * destination, which stays open for the whole run.
 */
#include "base/zip/extract_all.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "base/zip/below_folder.h"
#include "base/zip/entry_path.h"
#include "base/zip/errors.h"

namespace vantrel::zip {
namespace {

// The reader's own wording: the archive and the entry, then what went wrong.
Error describe_in_archive_terms(const Archive& archive, const ExtractFailure& failure) {
    const std::string& name = archive.entries()[failure.index].name;
    switch (failure.step) {
        case ExtractStep::open_entry:
        case ExtractStep::write_contents:
            return failure.cause;  // the reader's errors name the archive and the entry already
        case ExtractStep::unsafe_name:
            return entry_error(archive.name(), name, texts::unsafe_name);
        case ExtractStep::symbolic_link:
            return entry_error(archive.name(), name, texts::symbolic_link);
        case ExtractStep::create_folder:
        case ExtractStep::create_file:
            return Error(entry_error(archive.name(), name, "cannot unpack").message, failure.cause);
        case ExtractStep::set_permissions:
            return Error(entry_error(archive.name(), name, "cannot set permissions").message, failure.cause);
    }
    // Each step returns above, so only a value outside the enumeration gets here; a new step needs
    // its own case.
    return failure.cause;
}

// Unpacks one entry; the failure says at which step.
std::expected<void, ExtractFailure> extract_entry(const Archive& archive, std::size_t index, int destination,
                                                  const ExtractOptions& options) {
    const Entry& entry = archive.entries()[index];
    const auto fail = [index](ExtractStep step, Error cause = {}) {
        return std::unexpected(ExtractFailure{index, step, std::move(cause)});
    };
    // Comes before the name check, so an entry that is both encrypted and badly named is reported
    // as unreadable. Folder entries are opened as well.
    auto reader = archive.open_entry(index);
    if (!reader) return fail(ExtractStep::open_entry, std::move(reader).error());
    auto parts = enclosed_path(entry.name);
    if (!parts) return fail(ExtractStep::unsafe_name);
    if (options.refuse_symlinks && entry.is_symlink()) return fail(ExtractStep::symbolic_link);
    // Compares the resolved parts, not the raw name: with "top" to strip, "top/a.txt" and
    // "./top/a.txt" both become "a.txt", while "top2/a.txt" stays as it is.
    if (!options.strip_top_folder.empty() && !parts->empty() && parts->front() == options.strip_top_folder)
        parts->erase(parts->begin());
    // Nothing is left to create, as for the entry "top/" when "top" is stripped; that counts as
    // success.
    if (parts->empty()) return {};

    if (entry.is_directory()) {
        if (auto made = make_folders_below(destination, *parts); !made)
            return fail(ExtractStep::create_folder, std::move(made).error());
        return {};
    }
    // Copied out first, because pop_back destroys the string. What remains in parts is the folders
    // above the file.
    const std::string file_name = parts->back();
    parts->pop_back();
    auto folder = make_folders_below(destination, *parts);
    if (!folder) return fail(ExtractStep::create_folder, std::move(folder).error());
    auto file = create_file_in(folder->get(), file_name);
    if (!file) return fail(ExtractStep::create_file, std::move(file).error());
    if (auto written = reader->write_to(file->get()); !written)
        return fail(ExtractStep::write_contents, std::move(written).error());
    // Set through the open descriptor once the contents are written; unlike a mode given at
    // creation, fchmod is not reduced by the umask. An entry that records no permissions keeps the
    // mode its file was created with.
    if (const auto permissions = entry.permissions(); options.apply_permissions && permissions)
        if (::fchmod(file->get(), *permissions) != 0)
            return fail(ExtractStep::set_permissions, Error::from_errno(errno));
    return {};
}

}  // namespace

ErrorOr<void> extract_all(const Archive& archive, const std::filesystem::path& destination,
                          const ExtractOptions& options) {
    // O_DIRECTORY makes a destination that is not a folder fail here, before any entry is touched.
    UniqueFd folder(::open(destination.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder)
        return make_error(Error(archive_error(archive.name(), "cannot open the destination " + destination.string()).message,
                                Error::from_errno(errno)));
    for (std::size_t i = 0; i < archive.entries().size(); ++i) {
        if (auto done = extract_entry(archive, i, folder.get(), options); !done) {
            return make_error(options.describe_failure ? options.describe_failure(done.error())
                                                       : describe_in_archive_terms(archive, done.error()));
        }
    }
    return {};
}

}  // namespace vantrel::zip
