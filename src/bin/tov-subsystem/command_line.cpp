/*
 * Finds the project folder in two steps: the arguments may name one, and otherwise a chain of
 * fallbacks picks it. A folder from the arguments or the environment is returned without a check
 * that it exists.
 */
#include "bin/tov-subsystem/command_line.h"

#include <cstdlib>
#include <system_error>

#include "base/paths/xdg.h"
#include "base/text/utf8.h"

namespace vantrel::tov {

namespace fs = std::filesystem;

ErrorOr<std::optional<fs::path>> parse_command_line(const std::vector<std::string>& args) {
    std::optional<fs::path> folder;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const auto& arg = args[i];
        // Help comes back as an error whose message is the usage; arguments after it are not
        // looked at.
        if (arg == "-h" || arg == "--help") return make_error(std::string(kUsage));
        if (arg == "--project-dir" || arg == "--resource-dir") {
            if (i + 1 >= args.size()) return make_error(arg + " requires a path");
            // The next argument is the path whatever it looks like: "--project-dir --help" gives
            // the folder "--help".
            folder = fs::path(args[++i]);
            continue;
        }
        return make_error("unknown argument: " + text::from_utf8_lossy(arg));
    }
    return folder;
}

fs::path choose_project_dir(std::optional<fs::path> from_command_line) {
    if (from_command_line) return *from_command_line;
    if (const char* v = std::getenv("TOV_PROJECT_DIR")) return v;
    if (const char* v = std::getenv("VANTREL_RESOURCE_DIR")) return v;
    std::error_code ec;
    auto cwd = fs::current_path(ec);
    if (!ec && fs::exists(cwd / ".codex", ec)) return cwd;
    auto exe = paths::current_executable();
    if (!exe.empty() && exe.has_parent_path()) return exe.parent_path();
    return ".";
}

}  // namespace vantrel::tov
