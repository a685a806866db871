/*
 * Interprets an entry's raw fields; permissions() and is_symlink() both build on unix_mode(), so
 * an entry without a mode has no permissions and is no link.
 */
#include "base/zip/entry.h"

namespace vantrel::zip {

bool Entry::is_directory() const {
    return !name.empty() && (name.back() == '/' || name.back() == '\\');
}

std::optional<std::uint32_t> Entry::unix_mode() const {
    if (external_attributes == 0) return std::nullopt;
    // For example, 0x81A40000 yields 0x81A4, which is 0100644.
    if (host_system() == system_unix) {
        // Attributes only in the low half (MS-DOS flags that a Unix tool wrote) record no mode.
        const std::uint32_t mode = external_attributes >> 16;
        if (mode == 0) return std::nullopt;
        return mode;
    }
    if (host_system() == system_ms_dos) {
        std::uint32_t mode = (external_attributes & 0x10) != 0 ? 040775 : 0100664;
        // Read-only turns 0100664 into 0100444 and 040775 into 040555.
        if ((external_attributes & 0x01) != 0) mode &= ~std::uint32_t{0222};
        return mode;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> Entry::permissions() const {
    const auto mode = unix_mode();
    if (!mode) return std::nullopt;
    return *mode & 0777;
}

bool Entry::is_symlink() const {
    const auto mode = unix_mode();
    // The whole type field is compared, since other file types share some of its bits.
    return mode && (*mode & 0170000) == 0120000;
}

}  // namespace vantrel::zip
