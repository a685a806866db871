// One entry of a ZIP archive as its central directory describes it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vantrel::zip {

// The compression methods this reader can decode.
enum class Method : std::uint16_t {
    stored = 0,
    deflate = 8,
    deflate64 = 9,
    bzip2 = 12,
    lzma = 14,
    zstd = 93,
    xz = 95,
};

// The "made by" systems whose external attributes carry a mode.
inline constexpr std::uint8_t system_ms_dos = 0;
inline constexpr std::uint8_t system_unix = 3;

struct Entry {
    std::string raw_name;  // the bytes stored in the archive
    std::string name;      // UTF-8: as stored when flagged so, else decoded from code page 437
    std::uint16_t made_by = 0;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint32_t crc32 = 0;
    std::uint64_t compressed_size = 0;
    std::uint64_t uncompressed_size = 0;
    std::uint64_t local_header_offset = 0;
    std::uint32_t external_attributes = 0;

    // The system that wrote the entry (the high byte of "made by").
    [[nodiscard]] std::uint8_t host_system() const { return static_cast<std::uint8_t>(made_by >> 8); }
    // A folder: the name ends with "/" or a backslash.
    [[nodiscard]] bool is_directory() const;
    [[nodiscard]] bool is_encrypted() const { return (flags & 0x0001) != 0; }
    // The mode the entry records, file type included: the high 16 bits of the external
    // attributes for an entry made on Unix; for one made on MS-DOS with attributes, 040775 for a
    // folder and 0100664 otherwise, less the write bits when it is read-only; else none. External
    // attributes of zero record no mode, whatever the system, and neither does an entry made on
    // Unix whose high 16 bits are zero: such a file keeps 0666 less the umask.
    [[nodiscard]] std::optional<std::uint32_t> unix_mode() const;
    // The recorded permission bits, masked to 0777.
    [[nodiscard]] std::optional<std::uint32_t> permissions() const;
    // A symbolic link: its recorded mode has the link file type.
    [[nodiscard]] bool is_symlink() const;
};

}  // namespace vantrel::zip
