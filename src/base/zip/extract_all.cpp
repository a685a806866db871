#include "base/zip/extract_all.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "base/zip/below_folder.h"
#include "base/zip/entry_path.h"
#include "base/zip/errors.h"

namespace vantrel::zip {
namespace {

ErrorOr<void> extract_entry(const Archive& archive, std::size_t index, int destination,
                            const ExtractOptions& options) {
    const Entry& entry = archive.entries()[index];
    const auto fail = [&](std::string_view what) { return make_error(entry_error(archive.name(), entry.name, what)); };
    const auto fail_with = [&](std::string_view what, Error cause) {
        return make_error(Error(entry_error(archive.name(), entry.name, what).message, std::move(cause)));
    };
    auto reader = TRY(archive.open_entry(index));
    auto parts = enclosed_path(entry.name);
    if (!parts) return fail(texts::unsafe_name);
    if (options.refuse_symlinks && entry.is_symlink()) return fail(texts::symbolic_link);
    if (!options.strip_top_folder.empty() && !parts->empty() && parts->front() == options.strip_top_folder)
        parts->erase(parts->begin());
    if (parts->empty()) return {};

    if (entry.is_directory()) {
        if (auto made = make_folders_below(destination, *parts); !made) return fail_with("cannot unpack", made.error());
        return {};
    }
    const std::string file_name = parts->back();
    parts->pop_back();
    auto folder = make_folders_below(destination, *parts);
    if (!folder) return fail_with("cannot unpack", folder.error());
    auto file = create_file_in(folder->get(), file_name);
    if (!file) return fail_with("cannot unpack", file.error());
    TRY(reader.write_to(file->get()));
    if (const auto permissions = entry.permissions(); options.apply_permissions && permissions)
        if (::fchmod(file->get(), *permissions) != 0) return fail_with("cannot set permissions", Error::from_errno(errno));
    return {};
}

}  // namespace

ErrorOr<void> extract_all(const Archive& archive, const std::filesystem::path& destination,
                          const ExtractOptions& options) {
    UniqueFd folder(::open(destination.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder)
        return make_error(Error(archive_error(archive.name(), "cannot open the destination " + destination.string()).message,
                                Error::from_errno(errno)));
    for (std::size_t i = 0; i < archive.entries().size(); ++i) TRY(extract_entry(archive, i, folder.get(), options));
    return {};
}

}  // namespace vantrel::zip
