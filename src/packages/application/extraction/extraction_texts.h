// The texts and limits of the installer's extraction mode, shared by the mode and its tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace vantrel::packages::extraction {

// Both the comparison with the first argument and the text of requires_paths use this constant, so
// the two cannot differ.
inline constexpr std::string_view option = "--extract-application";
// Exactly 10000 entries are accepted, since the check refuses only a larger count.
inline constexpr std::size_t max_entries = 10000;
// Kept in MiB because over_size_limit prints it; max_total_size is derived from it, so the limit
// and its text change together.
inline constexpr std::uint64_t max_total_mib = 512;
// 512 * 1024 * 1024 = 536870912 bytes. The product is taken in 64 bits, so a limit of 4096 MiB or
// more would not wrap at 32 bits.
inline constexpr std::uint64_t max_total_size = max_total_mib * 1024 * 1024;

namespace texts {

// The one text that ends its line: the others are put in here as the reason and must stay without
// a newline.
inline std::string failed_line(std::string_view reason) {
    return fmt::format("Vantrel installer operation failed: {}\n", reason);
}
inline std::string requires_paths() {
    return fmt::format("{} requires an archive path and destination path", option);
}
inline std::string could_not_open(std::string_view path, std::string_view reason) {
    return fmt::format("could not open {}: {}", path, reason);
}
// Serves the archive as well as its manifest, so the path tells which of the two failed.
inline std::string could_not_read(std::string_view path, std::string_view reason) {
    return fmt::format("could not read {}: {}", path, reason);
}
inline std::string too_many_entries() {
    return fmt::format("application archive contains more than {} entries", max_entries);
}
// The index counts from 0 in archive order, so the first entry is reported as entry 0.
inline std::string could_not_inspect_entry(std::size_t index, std::string_view reason) {
    return fmt::format("could not inspect archive entry {}: {}", index, reason);
}
// Also the answer when the sum of the sizes overflows 64 bits.
inline std::string over_size_limit() {
    return fmt::format("application archive exceeds the {} MiB extraction limit", max_total_mib);
}
// Used for the destination itself and for files and folders inside it, so a destination that is a
// plain file is reported with this text too.
inline std::string could_not_create(std::string_view path, std::string_view reason) {
    return fmt::format("could not create {}: {}", path, reason);
}
inline std::string could_not_inspect(std::string_view path, std::string_view reason) {
    return fmt::format("could not inspect {}: {}", path, reason);
}
inline std::string not_empty(std::string_view path) {
    return fmt::format("application extraction destination is not empty: {}", path);
}
inline std::string destination_is_link(std::string_view path) {
    return fmt::format("application extraction destination is a symbolic link: {}", path);
}
inline std::string could_not_read_entry(std::size_t index, std::string_view reason) {
    return fmt::format("could not read archive entry {}: {}", index, reason);
}
// Takes the index alone, so the refused name does not appear in the message.
inline std::string unsafe_path(std::size_t index) { return fmt::format("archive entry {} has an unsafe path", index); }
inline std::string symbolic_link(std::size_t index) { return fmt::format("archive entry {} is a symbolic link", index); }
inline std::string could_not_extract(std::string_view path, std::string_view reason) {
    return fmt::format("could not extract {}: {}", path, reason);
}
inline std::string could_not_set_permissions(std::string_view path, std::string_view reason) {
    return fmt::format("could not set permissions on {}: {}", path, reason);
}
inline std::string could_not_move_into_place(std::string_view path, std::string_view reason) {
    return fmt::format("could not move the extracted package to {}: {}", path, reason);
}
inline std::string could_not_parse(std::string_view path, std::string_view reason) {
    return fmt::format("could not parse {}: {}", path, reason);
}
// Covers a manifest that is not an object, one without an "id", and one whose "id" is not a
// string.
inline std::string no_valid_id(std::string_view path) {
    return fmt::format("application manifest has no valid id: {}", path);
}

}  // namespace texts
}  // namespace vantrel::packages::extraction
