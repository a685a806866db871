/*
 * Helpers for the configuration code: a printable path, a file read that insists on UTF-8, and an
 * existence test.
 */
#include "subsystems/tov/agent/session/config_text_file.h"

#include <sys/stat.h>

#include "base/fs/read_file.h"
#include "base/text/utf8.h"

namespace vantrel::tov {

std::string path_display(const std::filesystem::path& path) { return text::from_utf8_lossy(path.native()); }

ErrorOr<std::string> read_utf8_file(const std::filesystem::path& path) {
    std::string bytes = TRY(fs::read_file(path));
    if (!text::is_valid_utf8(bytes)) return make_error("stream did not contain valid UTF-8");
    return bytes;
}

bool path_exists(const std::filesystem::path& path) {
    struct stat info {};
    // Every stat failure counts as absent, a folder that may not be searched as much as a missing
    // file.
    return ::stat(path.c_str(), &info) == 0;
}

}  // namespace vantrel::tov
