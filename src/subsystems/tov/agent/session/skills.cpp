/*
 * Goes through the bundled folder and turns each usable archive name into a freshly emptied folder
 * filled from that archive. unpack_bundled_skills chooses the names, and unpack_skill then empties
 * the folder, opens the archive, checks its entries and extracts them, in that order. The first
 * failure ends the whole run: skills unpacked before it stay, later ones are not reached. Errors
 * are worded with agent_home_texts and mostly carry the system's or the ZIP reader's error as
 * their cause.
 */
#include "subsystems/tov/agent/session/skills.h"

#include <fcntl.h>

#include <cerrno>
#include <system_error>

#include <fmt/format.h>

#include "base/fs/unique_fd.h"
#include "base/text/utf8.h"
#include "base/zip/archive.h"
#include "base/zip/entry_path.h"
#include "base/zip/errors.h"
#include "base/zip/extract_all.h"
#include "subsystems/tov/agent/session/agent_home_folder.h"
#include "subsystems/tov/agent/session/agent_home_texts.h"

namespace vantrel::tov {

namespace {

namespace stdfs = std::filesystem;
namespace texts = agent_home_texts;

// Takes the code's value as an errno number, which is what std::filesystem reports on POSIX
// systems.
Error os_error(const std::error_code& failed) { return Error::from_errno(failed.value()); }

// Removes what an earlier run left at the skill's folder and makes it anew, empty.
ErrorOr<void> fresh_skill_folder(const stdfs::path& folder) {
    std::error_code failed;
    // The status of the path itself, not of a link's target: a symbolic link to a folder goes to
    // the second branch, where only the link is removed and its target stays. A missing path
    // matches neither branch.
    const auto status = stdfs::symlink_status(folder, failed);
    if (stdfs::is_directory(status)) {
        stdfs::remove_all(folder, failed);
        if (failed) return make_error(texts::failed(texts::clear_skill_folder, folder, os_error(failed)));
    } else if (stdfs::exists(status)) {
        stdfs::remove(folder, failed);
        if (failed) return make_error(texts::failed(texts::remove_skill_file, folder, os_error(failed)));
    }
    stdfs::create_directories(folder, failed);
    if (failed) return make_error(texts::failed(texts::create_skill_folder, folder, os_error(failed)));
    return {};
}

// The descriptor is close-on-exec, so programs started later do not inherit it. It moves into the
// archive, and the display path is passed along as the name for messages.
ErrorOr<zip::Archive> open_skill_archive(const stdfs::path& archive_path) {
    UniqueFd fd(::open(archive_path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) return make_error(texts::failed(texts::open_skill_archive, archive_path, Error::from_errno(errno)));
    auto archive = zip::Archive::open(std::move(fd), path_display(archive_path));
    if (!archive) return make_error(texts::failed(texts::read_skill_archive, archive_path, std::move(archive).error()));
    return archive;
}

// Every entry must be readable and stay inside the skill folder before anything is unpacked.
ErrorOr<void> check_entries(const zip::Archive& archive, const stdfs::path& archive_path) {
    for (std::size_t i = 0; i < archive.entries().size(); ++i) {
        // The entry is opened only to learn whether that works; the result is dropped. The index
        // in the message counts from 0, so the third entry is reported as 2.
        if (auto opened = archive.open_entry(i); !opened)
            return make_error(Error(fmt::format(fmt::runtime(texts::read_skill_entry), i, path_display(archive_path)),
                                    std::move(opened).error()));
        // No value means that the name does not stay inside the folder it is unpacked to. The
        // message gives the archive, not the entry.
        if (!zip::enclosed_path(archive.entries()[i].name))
            return make_error(fmt::format(fmt::runtime(texts::invalid_skill_entry), path_display(archive_path)));
    }
    return {};
}

// Where entry `index` unpacks to below the skill folder, as the extraction computes it.
stdfs::path unpacked_path(const zip::Archive& archive, std::size_t index, const std::string& skill,
                          const stdfs::path& folder) {
    // Serves the error messages only, so it has to follow the same rule as strip_top_folder in the
    // extraction. With the skill "pdf", both "pdf/docs/a.md" and "docs/a.md" give
    // <folder>/docs/a.md, and an entry for the top folder "pdf" alone gives the folder itself.
    stdfs::path out = folder;
    auto parts = zip::enclosed_path(archive.entries()[index].name);
    // check_entries has already refused such names by the time unpack_skill extracts, so this only
    // keeps the function defined for them.
    if (!parts) return out;
    if (!parts->empty() && parts->front() == skill) parts->erase(parts->begin());
    for (const auto& part : *parts) out /= part;
    return out;
}

// The failure of one entry, worded after the step that failed.
Error extraction_failure(const zip::ExtractFailure& failure, const zip::Archive& archive,
                         const stdfs::path& archive_path, const std::string& skill, const stdfs::path& folder) {
    const stdfs::path out = unpacked_path(archive, failure.index, skill, folder);
    switch (failure.step) {
        // This step covers two cases: the entry is a folder itself, or it is a file whose parent
        // folder had to be made. For "docs/a.md" the message therefore names <folder>/docs.
        case zip::ExtractStep::create_folder:
            if (archive.entries()[failure.index].is_directory())
                return texts::failed(texts::create_extracted_folder, out, failure.cause);
            return texts::failed(texts::create_extracted_parent, out.parent_path(), failure.cause);
        case zip::ExtractStep::create_file:
            return texts::failed(texts::create_extracted_file, out, failure.cause);
        case zip::ExtractStep::write_contents:
            return Error(fmt::format(fmt::runtime(texts::extract_skill_file), path_display(out),
                                     path_display(archive_path)),
                         failure.cause);
        // The cause is built here from the entry's name, so the message says which entry is the
        // link; failure.cause is not used.
        case zip::ExtractStep::symbolic_link:
            return texts::failed(texts::unpack_skill_archive, archive_path,
                                 zip::entry_error(archive.name(), archive.entries()[failure.index].name,
                                                  zip::texts::symbolic_link));
        default:
            return texts::failed(texts::unpack_skill_archive, archive_path, failure.cause);
    }
}

ErrorOr<void> unpack_skill(const stdfs::path& archive_path, const std::string& skill, const stdfs::path& skills_home) {
    const stdfs::path folder = skills_home / skill;
    // The old contents go before the archive is even opened. When a later step fails, the earlier
    // run's copy of the skill is therefore no longer there.
    TRY(fresh_skill_folder(folder));
    const zip::Archive archive = TRY(open_skill_archive(archive_path));
    TRY(check_entries(archive, archive_path));
    // The modes recorded in the archive are not applied. The failure callback refers to locals of
    // this function, which outlive the call, and it needs the same skill and folder as the
    // extraction to name the right path.
    return zip::extract_all(archive, folder,
                            {.refuse_symlinks = true,
                             .apply_permissions = false,
                             .strip_top_folder = skill,
                             .describe_failure = [&](const zip::ExtractFailure& failure) {
                                 return extraction_failure(failure, archive, archive_path, skill, folder);
                             }});
}

}  // namespace

std::optional<std::string> skill_archive_stem(std::string_view file_name) {
    // The last dot decides: "pdf.tools.zip" gives "pdf.tools", while ".zip" and "pdf.ZIP" give
    // none.
    const auto dot = file_name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || file_name.substr(dot + 1) != "zip") return std::nullopt;
    const std::string_view stem = file_name.substr(0, dot);
    if (!text::is_valid_utf8(stem) || text::is_blank(stem)) return std::nullopt;
    return std::string(stem);
}

// The stem is joined to the skills folder and the result is cleared, so "." or ".." would aim the
// removal at the skills folder or the agent home. Such stems do come out of skill_archive_stem:
// "..zip" gives "." and "...zip" gives "..".
bool is_skill_folder_name(std::string_view stem) {
    return stem != "." && stem != ".." && stem.find('/') == std::string_view::npos;
}

ErrorOr<void> unpack_bundled_skills(const stdfs::path& bundled_folder, const stdfs::path& session_folder) {
    std::error_code failed;
    // A folder whose status cannot be read counts as no folder too, so that is also a success, and
    // the skills folder is not created.
    if (!stdfs::is_directory(bundled_folder, failed)) return {};
    const stdfs::path skills_home = agent_home_folder(session_folder) / "skills";
    stdfs::create_directories(skills_home, failed);
    if (failed) return make_error(texts::failed(texts::create_skills_folder, skills_home, os_error(failed)));

    stdfs::directory_iterator entries(bundled_folder, failed);
    if (failed) return make_error(texts::failed(texts::list_skills, bundled_folder, os_error(failed)));
    // A failed increment turns the iterator into the end iterator, so the loop also stops on an
    // error. Only the check of `failed` after the loop tells that from a finished listing.
    for (; entries != stdfs::directory_iterator(); entries.increment(failed)) {
        const auto skill = skill_archive_stem(entries->path().filename().string());
        if (!skill) continue;
        if (!is_skill_folder_name(*skill)) {
            log::warn(texts::kAgentHomeLog, texts::skill_name_refused, {{"archive", path_display(entries->path())}});
            continue;
        }
        TRY(unpack_skill(entries->path(), *skill, skills_home));
    }
    if (failed) return make_error(texts::failed(texts::list_skills_entry, bundled_folder, os_error(failed)));
    return {};
}

}  // namespace vantrel::tov
