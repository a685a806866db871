/*
 * Reads a folder into entries and turns an entry into JSON. list_folder works with the raw bytes
 * of names for its system calls and converts them to valid UTF-8 just for the result. Any failure
 * returns at once and discards the entries gathered so far; the sort runs after the last one is
 * read.
 */
#include "sdk/fs/folder_listing.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>

#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "sdk/fs/fs_texts.h"
#include "sdk/fs/system_path.h"

namespace vantrel::sdk::fs {

namespace {

struct CloseFolder {
    void operator()(DIR* folder) const { ::closedir(folder); }
};
using OpenFolder = std::unique_ptr<DIR, CloseFolder>;

struct EntryType {
    bool is_file = false;
    bool is_directory = false;
};

// Uses the type that came with the listing, which saves a system call per entry. Some file systems
// report DT_UNKNOWN, and then lstat decides. Links, sockets, pipes and devices leave both flags
// false.
ErrorOr<EntryType> entry_type(const dirent& entry, const std::string& path) {
    switch (entry.d_type) {
        case DT_REG: return EntryType{.is_file = true};
        case DT_DIR: return EntryType{.is_directory = true};
        case DT_UNKNOWN: break;
        default: return EntryType{};
    }
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0)
        return make_error(texts::could_not_inspect_entry(path, Error::from_errno(errno).message));
    return EntryType{.is_file = S_ISREG(status.st_mode), .is_directory = S_ISDIR(status.st_mode)};
}

// Computes each lower-case key once instead of at every comparison. "B", "a", "b" get the keys
// "b", "a", "b" and come out as "a", "B", "b", the equal keys keeping their order.
void sort_by_lower_case_name(std::vector<DirectoryEntry>& entries) {
    std::vector<std::pair<std::string, DirectoryEntry>> keyed;
    keyed.reserve(entries.size());
    // std::move is a mere cast here: the entry is moved when the pair is built, after to_lower has
    // read its name.
    for (auto& entry : entries) keyed.emplace_back(text::to_lower(entry.name), std::move(entry));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < entries.size(); ++i) entries[i] = std::move(keyed[i].second);
}

}  // namespace

ErrorOr<std::vector<DirectoryEntry>> list_folder(const std::string& folder) {
    const auto path = system_path(folder);
    if (!path) return make_error(texts::could_not_read_folder(folder, path.error().message));
    // The owner closes the folder on every return below, early ones included.
    const OpenFolder listing(::opendir(*path));
    if (!listing) return make_error(texts::could_not_read_folder(folder, Error::from_errno(errno).message));
    std::vector<DirectoryEntry> entries;
    for (;;) {
        // readdir returns null both at the end and on failure, and leaves errno alone at the end,
        // so a stale value would look like a failure.
        errno = 0;
        const dirent* entry = ::readdir(listing.get());
        if (entry == nullptr) {
            if (errno != 0) return make_error(texts::could_not_read_entry(folder, Error::from_errno(errno).message));
            break;
        }
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string entry_path = join_path(folder, name);
        const EntryType type = TRY(entry_type(*entry, entry_path));
        entries.push_back(DirectoryEntry{.name = text::from_utf8_lossy(name),
                                         .path = text::from_utf8_lossy(entry_path),
                                         .is_file = type.is_file,
                                         .is_directory = type.is_directory});
    }
    sort_by_lower_case_name(entries);
    return entries;
}

json::OrderedValue directory_entry_json(const DirectoryEntry& entry) {
    json::OrderedValue value = json::OrderedValue::object();
    value["name"] = entry.name;
    value["path"] = entry.path;
    value["isFile"] = entry.is_file;
    value["isDirectory"] = entry.is_directory;
    return value;
}

}  // namespace vantrel::sdk::fs
