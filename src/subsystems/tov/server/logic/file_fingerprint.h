// Whether a file changed between two moments: its size, modification time and content.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace vantrel::tov {

struct FileFingerprint {
    std::uintmax_t size = 0;
    std::int64_t modified_ns = 0;
    std::uint64_t content_hash = 0;  // FNV-1a over the bytes
    friend bool operator==(const FileFingerprint&, const FileFingerprint&) = default;
};

// Nothing when the file cannot be read (a missing file included).
std::optional<FileFingerprint> fingerprint_file(const std::filesystem::path& path);

}  // namespace vantrel::tov
