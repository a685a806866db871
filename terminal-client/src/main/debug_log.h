// Debug mode's log file: one file per start in $XDG_DATA_HOME/ostrelterm/log, named by the local
// start time, created 0600 in folders 0700, fed by the program's trace events and by whatever
// the libraries write through spdlog's default logger.
#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tuiostrel {

inline constexpr std::string_view kLogFilterVariable = "SPDLOG_LEVEL";
inline constexpr std::string_view kAlreadyInstalled = "failed to set global default subscriber";

struct DebugLogFailure {
    enum class Kind {
        create_folder,      // "Error: " and the error, status 1
        open_file,          // fatal, status 101
        already_installed,  // fatal "failed to set global default subscriber", status 101
    };
    Kind kind;
    vantrel::Error error;
};

struct DebugLogOptions {
    // Where "ostrelterm/log" goes; none: the user's data folder (XDG rules).
    std::optional<std::filesystem::path> data_home;
    std::chrono::system_clock::time_point now = std::chrono::system_clock::now();
};

// <data home>/ostrelterm/log
std::filesystem::path debug_log_folder(const std::filesystem::path& data_home);
// "%Y-%m-%d-%H-%M-%S.log" of the local time.
std::string debug_log_file_name(std::chrono::system_clock::time_point when);

// Sets SPDLOG_LEVEL to "trace" unless it holds valid text, creates the folders, opens the file
// for appending and installs the trace log with the filter of SPDLOG_LEVEL (invalid directives
// are skipped with a warning on standard error). Returns the file's path.
std::expected<std::filesystem::path, DebugLogFailure> start_debug_log(const DebugLogOptions& options = {});

}  // namespace tuiostrel
