/*
 * Checks storage keys and maps an application and key to a file path, creating the folder on the
 * way. The two steps are separate: the path function does not check the key again, so callers run
 * the check first.
 */
#include "sdk/storage/storage_file.h"

#include <fmt/format.h>

#include "base/paths/xdg.h"
#include "sdk/fs/folder_creation.h"
#include "sdk/storage/storage_texts.h"

namespace vantrel::sdk::storage {

namespace {

constexpr std::size_t kKeyLimit = 80;

// Neither '.' nor '/' passes, so "../x" is refused and a key stays a single file name.
bool is_key_byte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

}  // namespace

ErrorOr<void> check_storage_key(std::string_view key) {
    if (key.empty() || key.size() > kKeyLimit) return make_error(std::string(texts::invalid_key));
    for (const char c : key)
        if (!is_key_byte(c)) return make_error(std::string(texts::invalid_key));
    return {};
}

ErrorOr<std::filesystem::path> application_storage_file(std::string_view application_id, std::string_view key) {
    if (!paths::find_home_dir()) return make_error(std::string(texts::no_data_directory));
    const std::filesystem::path folder = paths::data_home() / "Vantrel" / "application-data" / application_id;
    if (auto made = fs::create_folders(folder.string()); !made)
        return make_error(fmt::format(fmt::runtime(texts::could_not_create), made.error().message));
    // Key "theme-1" gives "theme-1.json"; the file itself is not created here.
    return folder / (std::string(key) + ".json");
}

}  // namespace vantrel::sdk::storage
