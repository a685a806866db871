/*
 * Turns starting at log-in on and off by writing or deleting one file in the autostart folder. The
 * executable's path is settled first, the item's name is cut from it and the name gives the file,
 * so disabling finds the file that enabling wrote only while the executable's file name stays the
 * same. The helpers return the bare cause of a failure, and the public methods put the action that
 * failed in front of it.
 */
#include "lib/login_items/autostart_login_items.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "base/fs/atomic_write.h"
#include "base/paths/xdg.h"
#include "base/text/utf8.h"
#include "lib/login_items/desktop_entry.h"
#include "lib/login_items/login_item_messages.h"
#include "lib/login_items/login_item_name.h"

namespace vantrel::login_items {

namespace {

// The suffix is appended as text, so a dot in the name survives: "tool.bin" gives
// "tool.bin.desktop". The name must not start with "/", or the path join would drop the folder.
std::filesystem::path item_file(const std::filesystem::path& folder, std::string_view name) {
    return folder / (std::string(name) + ".desktop");
}

// Deleting an item that is not there succeeds.
ErrorOr<void> delete_item(const std::filesystem::path& file) {
    // ENOENT also covers a missing autostart folder, so disabling works for a user who never had
    // one.
    if (::unlink(file.c_str()) != 0 && errno != ENOENT) return make_error(Error::from_errno(errno));
    return {};
}

ErrorOr<std::filesystem::path> executable_or_error(const std::filesystem::path& configured) {
    if (!configured.empty()) return configured;
    auto running = paths::current_executable();
    if (running.empty()) return make_error(messages::unresolved_executable("/proc/self/exe could not be read"));
    return running;
}

ErrorOr<void> write_item(const std::filesystem::path& folder, std::string_view name, const std::string& path_text,
                         const std::filesystem::path& executable) {
    struct stat info {};
    // Existence is tested before the form of the path: a relative path to nothing is reported as
    // missing, and only one that leads to something is reported as not absolute. Both tests come
    // before the folder is created, so a refused path leaves the disk untouched.
    if (::stat(executable.c_str(), &info) != 0) return make_error(messages::app_path_missing(path_text));
    if (path_text.empty() || !path_text.starts_with('/')) return make_error(messages::app_path_not_absolute(path_text));
    std::error_code ec;
    // A folder that already exists sets no error here.
    std::filesystem::create_directories(folder, ec);
    if (ec) return make_error(Error::from_errno(ec.value()));
    return fs::write_file_atomically(item_file(folder, name), autostart_desktop_entry(name, path_text),
                                     {.mode = 0644, .keep_existing_mode = false});
}

}  // namespace

std::filesystem::path AutostartLoginItems::folder() const {
    return location_.folder.empty() ? paths::config_home() / "autostart" : location_.folder;
}

ErrorOr<void> AutostartLoginItems::configure_login_item(bool enabled) {
    // Disabling needs the executable's path too, because the file to delete is named after it. It
    // does not need the executable to exist, as only write_item looks for it.
    const auto executable = TRY(executable_or_error(location_.executable));
    const std::string path_text = text::from_utf8_lossy(executable.native());
    const std::string name = login_item_name(path_text);
    if (enabled) {
        auto written = write_item(folder(), name, path_text, executable);
        if (!written) return make_error(messages::enable_failed(written.error().message));
        return {};
    }
    auto deleted = delete_item(item_file(folder(), name));
    if (!deleted) return make_error(messages::disable_failed(deleted.error().message));
    return {};
}

ErrorOr<void> AutostartLoginItems::disable_legacy_login_items() {
    // Looked up once, so both legacy items are deleted from the same folder.
    const auto where = folder();
    for (const std::string_view name : kLegacyLoginItemNames) {
        auto deleted = delete_item(item_file(where, name));
        if (!deleted) return make_error(messages::disable_legacy_failed(name, deleted.error().message));
    }
    return {};
}

}  // namespace vantrel::login_items
