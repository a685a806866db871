// The program's own native commands, recognised by name without allocating.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vantrel::dispatch {

// An enumerator's spelling is the command's name and its position is the index into the name
// table: main_ready is 0, application_process_stop is 46. A new command goes in at the same place
// here and in that table, with native_command_count raised by one. Renaming an enumerator changes
// the name a caller has to send.
enum class NativeCommand : std::uint8_t {
    main_ready,
    start_system,
    close_startup_failure,
    settings_get,
    settings_save,
    discover_applications,
    application_manager_list,
    application_manager_remove,
    application_manager_refresh,
    application_manager_stopped,
    application_os_platform,
    application_notification_show,
    application_fs_data_local_path,
    application_fs_read_text,
    application_fs_write_text,
    application_fs_exists,
    application_fs_read_dir,
    application_fs_mkdir,
    application_fs_rename,
    application_fs_remove_dir,
    application_fs_open,
    application_fs_open_in_code,
    application_fs_code_available,
    application_storage_read,
    application_storage_write,
    application_secrets_protect,
    application_secrets_reveal,
    application_secrets_reveal_system,
    application_secrets_remove,
    application_shortcut_create_desktop,
    application_dialog_open,
    application_http_request,
    application_http_probe,
    application_window_open,
    application_window_close,
    application_window_focus,
    application_window_exists,
    application_window_close_all,
    application_window_set_theme,
    application_terminal_start,
    application_terminal_write,
    application_terminal_resize,
    application_terminal_stop,
    application_tray_set_items,
    application_process_run,
    application_process_write,
    application_process_stop,
};

// Sizes the name table. A count below the number of rows does not compile; a count above it leaves
// rows with an empty name, and an empty command would then be found as main_ready.
inline constexpr std::size_t native_command_count = 47;

// Exact, case-sensitive match against the 47 names.
[[nodiscard]] std::optional<NativeCommand> find_native_command(std::string_view name);
// `command` must be one of the enumerators, since its value is used as an index without a range
// check.
[[nodiscard]] std::string_view native_command_name(NativeCommand command);

}  // namespace vantrel::dispatch
