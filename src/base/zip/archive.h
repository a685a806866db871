// A ZIP archive open for reading: its entries as the central directory lists them, and the
// contents of each, decoded with the size and CRC-32 checks of EntryReader.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/fs/unique_fd.h"
#include "base/zip/entry.h"
#include "base/zip/entry_reader.h"

namespace vantrel::zip {

struct OpenLimits {
    // An archive that declares more entries is opened without reading its central directory:
    // entries() is empty and declared_entries() says how many there would be, so a directory
    // of millions of records costs nothing before it is refused.
    std::uint64_t max_entries = UINT64_MAX;
};

class Archive {
public:
    // Opens the file and reads its central directory. Errors name the archive by its path. A
    // file that is not a regular one (a FIFO, a device) is refused without waiting on it.
    static ErrorOr<Archive> open(const std::filesystem::path& path, OpenLimits limits = {});
    // Reads the central directory of an archive the caller has opened; `name` is used in errors.
    static ErrorOr<Archive> open(UniqueFd fd, std::string name, OpenLimits limits = {});

    [[nodiscard]] const std::string& name() const { return name_; }
    // In central directory order; an entry's index is its place here.
    [[nodiscard]] const std::vector<Entry>& entries() const { return entries_; }
    // How many entries the end records declare: entries().size(), unless that was over the
    // limit the archive was opened with (then entries() is empty).
    [[nodiscard]] std::uint64_t declared_entries() const { return declared_entries_; }
    // The sum of the declared uncompressed sizes, none when it does not fit in 64 bits.
    [[nodiscard]] std::optional<std::uint64_t> total_uncompressed_size() const;

    // Checks that the entry's local file header is where the directory says and that its data
    // lies before the central directory; gives the offset of the compressed data.
    [[nodiscard]] ErrorOr<std::uint64_t> check_local_header(std::size_t index) const;
    // A reader of the entry's contents, valid while the archive is.
    [[nodiscard]] ErrorOr<EntryReader> open_entry(std::size_t index) const;
    // The whole contents of the entry (never more than its declared size).
    [[nodiscard]] ErrorOr<std::string> read_entry(std::size_t index) const;
    // Writes the contents of the entry to `fd`; what reaches the file never exceeds the declared
    // size. A failed write names the entry and carries the system's text as the cause.
    [[nodiscard]] ErrorOr<void> write_entry(std::size_t index, int fd) const;

private:
    Archive(UniqueFd fd, std::string name) : fd_(std::move(fd)), name_(std::move(name)) {}

    UniqueFd fd_;
    std::string name_;
    std::vector<Entry> entries_;
    std::uint64_t declared_entries_ = 0;
    std::uint64_t directory_offset_ = 0;
};

}  // namespace vantrel::zip
