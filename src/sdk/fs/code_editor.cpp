/*
 * Finds the editor's command by testing candidate paths one after another, and starts a given
 * command detached from this process. The search keeps no result, so an editor installed or
 * removed meanwhile is noticed at the next call.
 */
#include "sdk/fs/code_editor.h"

#include <sys/stat.h>

#include <cstdlib>

#include "runtime/spawn/spawn.h"
#include "sdk/fs/system_path.h"

namespace vantrel::sdk::fs {

namespace {

bool is_regular_file(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

std::optional<std::string> find_code_command(std::string_view fixed_location, const char* search_path) {
    if (const std::string fixed(fixed_location); is_regular_file(fixed)) return fixed;
    if (search_path == nullptr) return std::nullopt;
    std::string_view folders(search_path);
    for (;;) {
        const std::size_t colon = folders.find(':');
        // For "/a::/b" the rounds try "/a/code", "code" and "/b/code". Without a further colon,
        // substr takes the whole rest, which makes it the last folder.
        const std::string_view folder = folders.substr(0, colon);
        const std::string candidate = folder.empty() ? std::string("code") : join_path(folder, "code");
        if (is_regular_file(candidate)) return candidate;
        if (colon == std::string_view::npos) return std::nullopt;
        folders.remove_prefix(colon + 1);
    }
}

std::optional<std::string> find_code_command() {
    // With PATH unset, getenv gives null and the fixed location alone is tried.
    return find_code_command(code_editor_location, std::getenv("PATH"));
}

ErrorOr<void> start_code_editor(const std::string& command, const std::string& path) {
    vantrel::process::SpawnSpec editor;
    editor.program = command;
    editor.args = {path};
    editor.in = vantrel::process::Stdio::null;
    editor.out = vantrel::process::Stdio::null;
    editor.err = vantrel::process::Stdio::null;
    TRY(vantrel::process::spawn_detached(editor));
    return {};
}

}  // namespace vantrel::sdk::fs
