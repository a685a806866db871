/*
 * Keeps a run's state on disk as empty files whose names carry folder identities, so a later
 * process can read it back without parsing anything. A run takes a name, creates the folder under
 * it, then writes the mark and the records through one exclusive-create helper; the predicates
 * look up those same names. Removal runs in two calls, empty_staging and then finish_staging, and
 * the caller removes the recorded folders between them.
 */
#include "packages/application/extraction/staging_marks.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "base/fs/folder_names.h"
#include "base/fs/remove_tree.h"
#include "base/fs/unique_fd.h"
#include "base/text/uuid.h"
#include "packages/application/extraction/staging_folder.h"

namespace vantrel::packages::extraction {

namespace {

constexpr std::string_view staging_infix = ".extracting-";
constexpr std::size_t unique_part = 6;
constexpr std::string_view record_prefix = "made-";

bool has_record(int staging, const std::string& name) {
    struct stat st {};
    // A link or folder of that name is no record, and a failed lookup counts as none.
    return ::fstatat(staging, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

bool is_letter_or_digit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

}  // namespace

std::string new_staging_name(const std::string& destination) {
    static constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const auto random = Uuid::new_v4().bytes();
    std::string name = "." + destination + std::string(staging_infix);
    // Bytes 0 to 5 of a version 4 UUID are all random; byte 6 holds the version bits, so a longer
    // part would be less random. A byte of 200 gives 200 % 62 = 14, the letter O. A name already
    // in use is left to the caller's mkdirat, which tries again on EEXIST.
    for (std::size_t i = 0; i < unique_part; ++i) name.push_back(letters[random[i] % letters.size()]);
    return name;
}

bool is_staging_name(std::string_view name) {
    const std::size_t tail = staging_infix.size() + unique_part;
    // The 2 stands for the leading dot and at least one character of the destination's name: with
    // a tail of 12 + 6, the shortest match has 20 characters, such as ".a.extracting-Ab3xYz".
    if (name.size() < 2 + tail || name.front() != '.') return false;
    if (name.substr(name.size() - tail, staging_infix.size()) != staging_infix) return false;
    for (const char c : name.substr(name.size() - unique_part))
        if (!is_letter_or_digit(c)) return false;
    return true;
}

// The name alone says it, so a record is whole as soon as it is there.
std::string mark_name(const FolderIdentity& staging) { return "staging-" + staging.text(); }
std::string made_record(const FolderIdentity& made) { return std::string(record_prefix) + made.text(); }

int write_record(int staging, const std::string& name) {
    const UniqueFd record(::openat(staging, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    return record ? 0 : errno;
}

bool is_marked(int staging, const FolderIdentity& identity) {
    return identity.told_apart() && has_record(staging, mark_name(identity));
}

bool records(int staging, const FolderIdentity& made) {
    return made.told_apart() && has_record(staging, made_record(made));
}

bool is_empty_unmarked_staging(int staging, const struct stat& st) {
    // A folder that cannot be listed is not reported as empty.
    if (!S_ISDIR(st.st_mode) || (st.st_mode & S_ISVTX) == 0 || st.st_uid != ::geteuid()) return false;
    const auto names = fs::folder_names(staging);
    return names && names->empty();
}

void remove_empty_folder(int folder, const std::string& name, int held) {
    // AT_REMOVEDIR makes the system refuse a folder with anything in it, so no separate check for
    // emptiness is needed.
    if (is_held_folder(folder, name.c_str(), held)) ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
}

bool empty_staging(int staging, const FolderIdentity& identity) {
    const std::string mark = mark_name(identity);
    // Nothing but records and the mark is ever named so at the top of a staging folder.
    const auto kept = [&](std::string_view name) { return name == mark || name.starts_with(record_prefix); };
    // On false the mark and records stay, so a later run can still recognise the folder.
    if (!fs::remove_contents(staging, kept)) return false;
    staging_step_reached(StagingStep::emptied);
    return true;
}

void finish_staging(int holder, const std::string& name, int staging, const FolderIdentity& identity) {
    const auto names = fs::folder_names(staging);
    if (!names) return;
    // A record that will not go ends the removal with the mark still there; one already gone
    // counts as removed.
    for (const auto& record : *names)
        if (record.starts_with(record_prefix) && ::unlinkat(staging, record.c_str(), 0) != 0 && errno != ENOENT) return;
    staging_step_reached(StagingStep::unrecorded);
    if (::unlinkat(staging, mark_name(identity).c_str(), 0) != 0 && errno != ENOENT) return;
    staging_step_reached(StagingStep::unmarked);
    remove_empty_folder(holder, name, staging);
    staging_step_reached(StagingStep::removed);
}

}  // namespace vantrel::packages::extraction
