// Runs a clipboard tool (wl-copy, wl-paste, xclip) directly, without a shell, with a time limit:
// a tool that hangs is killed, so a copy or a paste never stalls the screen for long.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace tuiostrel {

struct ClipboardCommand {
    std::filesystem::path program;  // absolute
    std::vector<std::string> args;
};

// Feeds `input` to the tool's standard input and waits for it to exit successfully. Its output
// streams go to /dev/null, so a tool that leaves a server process behind (wl-copy, xclip) holds
// nothing of ours.
[[nodiscard]] vantrel::ErrorOr<void> run_with_input(const ClipboardCommand& command, std::string_view input,
                                                    std::chrono::milliseconds time_limit);

// The tool's standard output up to its end; the tool must exit successfully.
[[nodiscard]] vantrel::ErrorOr<std::string> run_for_output(const ClipboardCommand& command,
                                                           std::chrono::milliseconds time_limit);

// The program of that name in the first folder of a PATH-style list that holds it as an
// executable file.
[[nodiscard]] std::optional<std::filesystem::path> find_program(std::string_view name, std::string_view path_list);

}  // namespace tuiostrel
