/*
 * Keeps one list of names in two orders, both built at compile time: as declared, to go from a
 * command to its name by index, and by length and text, to find a command from its name by binary
 * search. The second is a sorted copy of the first, so the two directions cannot disagree. The
 * tables are constant and the lookups keep no state, so concurrent calls need no lock.
 */
#include "lib/dispatch/native_command.h"

#include <algorithm>
#include <array>

namespace vantrel::dispatch {

namespace {

// The name views a string literal, so sorting the entries moves no text and a returned name stays
// valid for the whole run.
struct Entry {
    std::string_view name;
    NativeCommand command;
};

// Takes the text and the enumerator from one word, so a misspelt row fails to compile instead of
// giving a name that is never found.
#define VANTREL_COMMAND(name) Entry{#name, NativeCommand::name}
// The rows must follow the order of the enumerators, because native_command_name uses the
// enumerator's value as the index: settings_get has the value 3 and has to be the fourth row.
constexpr std::array<Entry, native_command_count> by_declaration{{
    VANTREL_COMMAND(main_ready),
    VANTREL_COMMAND(start_system),
    VANTREL_COMMAND(close_startup_failure),
    VANTREL_COMMAND(settings_get),
    VANTREL_COMMAND(settings_save),
    VANTREL_COMMAND(discover_applications),
    VANTREL_COMMAND(application_manager_list),
    VANTREL_COMMAND(application_manager_remove),
    VANTREL_COMMAND(application_manager_refresh),
    VANTREL_COMMAND(application_manager_stopped),
    VANTREL_COMMAND(application_os_platform),
    VANTREL_COMMAND(application_notification_show),
    VANTREL_COMMAND(application_fs_data_local_path),
    VANTREL_COMMAND(application_fs_read_text),
    VANTREL_COMMAND(application_fs_write_text),
    VANTREL_COMMAND(application_fs_exists),
    VANTREL_COMMAND(application_fs_read_dir),
    VANTREL_COMMAND(application_fs_mkdir),
    VANTREL_COMMAND(application_fs_rename),
    VANTREL_COMMAND(application_fs_remove_dir),
    VANTREL_COMMAND(application_fs_open),
    VANTREL_COMMAND(application_fs_open_in_code),
    VANTREL_COMMAND(application_fs_code_available),
    VANTREL_COMMAND(application_storage_read),
    VANTREL_COMMAND(application_storage_write),
    VANTREL_COMMAND(application_secrets_protect),
    VANTREL_COMMAND(application_secrets_reveal),
    VANTREL_COMMAND(application_secrets_reveal_system),
    VANTREL_COMMAND(application_secrets_remove),
    VANTREL_COMMAND(application_shortcut_create_desktop),
    VANTREL_COMMAND(application_dialog_open),
    VANTREL_COMMAND(application_http_request),
    VANTREL_COMMAND(application_http_probe),
    VANTREL_COMMAND(application_window_open),
    VANTREL_COMMAND(application_window_close),
    VANTREL_COMMAND(application_window_focus),
    VANTREL_COMMAND(application_window_exists),
    VANTREL_COMMAND(application_window_close_all),
    VANTREL_COMMAND(application_window_set_theme),
    VANTREL_COMMAND(application_terminal_start),
    VANTREL_COMMAND(application_terminal_write),
    VANTREL_COMMAND(application_terminal_resize),
    VANTREL_COMMAND(application_terminal_stop),
    VANTREL_COMMAND(application_tray_set_items),
    VANTREL_COMMAND(application_process_run),
    VANTREL_COMMAND(application_process_write),
    VANTREL_COMMAND(application_process_stop),
}};
#undef VANTREL_COMMAND

// Sorted by length, then by text: a lookup narrows to the names of its length first and
// compares only those.
constexpr auto by_length = [] {
    auto sorted = by_declaration;
    std::sort(sorted.begin(), sorted.end(), [](const Entry& a, const Entry& b) {
        return a.name.size() != b.name.size() ? a.name.size() < b.name.size() : a.name < b.name;
    });
    return sorted;
}();

}  // namespace

std::optional<NativeCommand> find_native_command(std::string_view name) {
    // This comparison must order names as the sort of by_length did, or the binary search goes
    // astray. For "settings_get" (12 characters) it passes main_ready (10) and stops before
    // start_system, which also has 12 but sorts later.
    const auto found = std::lower_bound(by_length.begin(), by_length.end(), name, [](const Entry& entry, std::string_view key) {
        return entry.name.size() != key.size() ? entry.name.size() < key.size() : entry.name < key;
    });
    // lower_bound gives the first entry not below the key, which need not be equal to it:
    // "settings_gex" lands on start_system and is refused here. The end test comes first because a
    // name longer than the longest one has no entry to compare.
    if (found == by_length.end() || found->name != name) return std::nullopt;
    return found->command;
}

std::string_view native_command_name(NativeCommand command) {
    return by_declaration[static_cast<std::size_t>(command)].name;
}

}  // namespace vantrel::dispatch
