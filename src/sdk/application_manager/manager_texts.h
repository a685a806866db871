// The texts of the installed application list and of application removal.
#pragma once

#include <string_view>

namespace vantrel::sdk::application_manager::texts {

inline constexpr std::string_view linked_path = "Linked application directories/files cannot be removed here";
inline constexpr std::string_view invalid_folder = "Invalid application folder";
inline constexpr std::string_view outside_folder = "Application is outside the local application directory";
inline constexpr std::string_view manifest_without_id = "Application manifest has no id";
inline constexpr std::string_view another_removal = "Another application removal is in progress";
// Given when the wait for the main window ends without an answer. The removal then returns before
// its deletion step, which is why the text can promise that the files were kept.
inline constexpr std::string_view not_acknowledged = "The application UI did not acknowledge shutdown; files were kept";
inline constexpr std::string_view location_changed = "Application location changed during removal";
inline constexpr std::string_view could_not_remove = "Could not remove application: {}";
// The braces in this text and the next take the task's description in run_blocking_task. It
// formats them at run time with a single argument, so a second placeholder would throw there
// instead of failing to compile.
inline constexpr std::string_view list_task_failed = "application list task failed: {}";
inline constexpr std::string_view folder_task_failed = "application folder task failed: {}";
inline constexpr std::string_view tray_task_failed = "tray update task failed: {}";

}  // namespace vantrel::sdk::application_manager::texts
