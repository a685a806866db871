// Small ZIP archives made in memory for the tests, with every field the tests need to get
// wrong on purpose.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::zip::testing {

// `data` compressed as the ZIP method `method` stores it (stored, deflate, bzip2, LZMA with
// its ZIP header and end marker, zstd, XZ).
std::string compress(std::uint16_t method, const std::string& data);

struct TestEntry {
    std::string name;
    std::string contents;
    std::uint16_t method = 0;
    std::optional<std::string> compressed;  // instead of compress(method, contents)
    std::optional<std::uint32_t> crc32;     // instead of the contents' CRC-32
    std::optional<std::uint64_t> declared_size;
    std::uint16_t made_by = 0x031e;  // Unix, version 3.0
    std::uint32_t external_attributes = 0100644u << 16;
    std::uint16_t flags = 0x0800;  // UTF-8 name
    bool zip64 = false;            // sizes and offset in a ZIP64 extra field
    std::optional<std::uint64_t> offset;  // the recorded local header offset, instead of the real one
};

struct ArchiveShape {
    bool zip64_end = false;  // a ZIP64 end record and locator before the end record
    std::optional<std::uint64_t> declared_entries;
    std::string comment;
};

std::string build_zip(const std::vector<TestEntry>& entries, const ArchiveShape& shape = {});
void write_bytes(const std::filesystem::path& path, const std::string& bytes);

}  // namespace vantrel::zip::testing
