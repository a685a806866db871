/*
 * Probes a path with stat and loads a file whole, handing its bytes out only once they have passed
 * as UTF-8.
 */
#include "lib/settings/settings_file_text.h"

#include <sys/stat.h>

#include "base/fs/read_file.h"
#include "base/text/utf8.h"
#include "lib/settings/settings_messages.h"

namespace vantrel::settings {

bool has_metadata(const std::filesystem::path& path) {
    struct stat info {};
    // Every stat failure counts as nothing there: a missing file, a dangling link, or a folder
    // that may not be searched.
    return ::stat(path.c_str(), &info) == 0;
}

bool is_regular_file_at(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

ErrorOr<std::string> read_utf8_file(const std::filesystem::path& path) {
    std::string bytes = TRY(fs::read_file(path));
    if (!text::is_valid_utf8(bytes)) return make_error(std::string(messages::not_utf8));
    return bytes;
}

}  // namespace vantrel::settings
