// The texts of the reader's errors, each naming the archive and, where one is at fault, the entry.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace vantrel::zip {

// "<archive>: <what>"
Error archive_error(std::string_view archive, std::string_view what);
// "<archive>: entry "<name>": <what>"
Error entry_error(std::string_view archive, std::string_view entry, std::string_view what);

namespace texts {
inline constexpr std::string_view not_regular_file = "not a regular file";
inline constexpr std::string_view no_end_record = "not a ZIP archive (no end of central directory record)";
inline constexpr std::string_view multi_disk = "archives split over several disks are not supported";
inline constexpr std::string_view bad_zip64_record = "the ZIP64 end of central directory record is damaged";
inline constexpr std::string_view directory_outside = "the central directory lies outside the file";
inline constexpr std::string_view directory_damaged = "the central directory is damaged";
inline constexpr std::string_view too_many_entries = "the central directory holds fewer entries than it declares";
inline constexpr std::string_view no_local_header = "no local file header at the recorded offset";
inline constexpr std::string_view data_outside = "the entry's data lies outside the archive's file data";
// Given by EntryReader::open before any input or decoder is made.
inline constexpr std::string_view encrypted = "the entry is encrypted, which is not supported";
// EntryReader::open adds a space and the method's number, so the wording has to read on into a
// number.
inline constexpr std::string_view unsupported_method = "unsupported compression method";
// Raised when the decoder still yields a byte after the declared size has been given out; how many
// more would follow is not known.
inline constexpr std::string_view larger_than_declared = "the contents are larger than the declared size";
// Raised when the decoder gives 0 bytes while part of the declared size is still owed.
inline constexpr std::string_view shorter_than_declared = "the contents are shorter than the declared size";
// Compared only once the size has proved right, so it means the right number of bytes with the
// wrong content.
inline constexpr std::string_view crc_mismatch = "CRC-32 mismatch";
inline constexpr std::string_view truncated = "the compressed data is truncated";
inline constexpr std::string_view corrupt = "the compressed data is corrupt";
// Covers every name that enclosed_path turns down, so also an empty one, one with a NUL and one
// that ends in ".".
inline constexpr std::string_view unsafe_name = "the name leaves the destination";
// Used by extract_all only while refuse_symlinks is set, which is the default.
inline constexpr std::string_view symbolic_link = "the entry is a symbolic link";
}  // namespace texts

}  // namespace vantrel::zip
