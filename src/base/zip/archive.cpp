/*
 * Ties the central directory of a ZIP file to the data of its entries. Opening reads the directory
 * once and keeps the entries, the declared count and the directory's offset next to the
 * descriptor. Each later read of an entry goes through open_entry, which first has
 * check_local_header find the compressed data and then hands that offset to an EntryReader.
 */
#include "base/zip/archive.h"

#include <fcntl.h>

#include <cerrno>

#include "base/zip/central_directory.h"
#include "base/zip/errors.h"
#include "base/zip/little_endian.h"
#include "base/zip/read_at.h"

namespace vantrel::zip {
namespace {
// Stored low byte first, so the file holds the bytes 50 4b 03 04.
constexpr std::uint32_t local_header_signature = 0x04034b50;
// The fixed part alone; the name and the extra field follow it.
constexpr std::size_t local_header_size = 30;
}  // namespace

ErrorOr<Archive> Archive::open(const std::filesystem::path& path, OpenLimits limits) {
    // Without O_NONBLOCK, opening a FIFO would wait for a writer; the reader refuses it anyway.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd) return make_error(archive_error(path.string(), Error::from_errno(errno).message));
    return open(std::move(fd), path.string(), limits);
}

// Takes over `fd`, which is closed if the directory cannot be read. Over the entry limit this
// still succeeds, with no entries.
ErrorOr<Archive> Archive::open(UniqueFd fd, std::string name, OpenLimits limits) {
    auto directory = TRY(read_central_directory(fd.get(), name, limits.max_entries));
    Archive archive(std::move(fd), std::move(name));
    archive.entries_ = std::move(directory.entries);
    archive.declared_entries_ = directory.declared_entries;
    archive.directory_offset_ = directory.offset;
    return archive;
}

std::optional<std::uint64_t> Archive::total_uncompressed_size() const {
    std::uint64_t total = 0;
    for (const auto& e : entries_)
        if (__builtin_add_overflow(total, e.uncompressed_size, &total)) return std::nullopt;
    return total;
}

// Throws std::out_of_range for an index past the entries.
ErrorOr<std::uint64_t> Archive::check_local_header(std::size_t index) const {
    const Entry& e = entries_.at(index);
    const auto fail = [&](std::string_view what) { return make_error(entry_error(name_, e.name, what)); };
    // The first test keeps the subtraction from wrapping. With the directory at 120, a header at
    // 100 leaves 20 bytes, fewer than the 30 needed.
    if (e.local_header_offset > directory_offset_ || directory_offset_ - e.local_header_offset < local_header_size)
        return fail(texts::no_local_header);
    auto header = read_at(fd_.get(), e.local_header_offset, local_header_size);
    if (!header) return fail(header.error().message);
    FieldReader r(*header);
    if (r.u32() != local_header_signature || !r.ok()) return fail(texts::no_local_header);
    // Skips to the two lengths: 4 + 22 puts the reader at byte 26.
    r.bytes(22);
    const std::uint16_t name_size = r.u16();
    const std::uint16_t extra_size = r.u16();
    // Uses the lengths of the local header, as its extra field may differ in size from the
    // directory's. A header at 0 with a 5-byte name and no extra field puts the data at 35.
    const std::uint64_t data = e.local_header_offset + local_header_size + name_size + extra_size;
    if (data > directory_offset_ || e.compressed_size > directory_offset_ - data) return fail(texts::data_outside);
    return data;
}

ErrorOr<EntryReader> Archive::open_entry(std::size_t index) const {
    const Entry& e = entries_.at(index);
    const std::uint64_t data = TRY(check_local_header(index));
    return EntryReader::open(name_, e, fd_.get(), data);
}

ErrorOr<std::string> Archive::read_entry(std::size_t index) const {
    auto reader = TRY(open_entry(index));
    return reader.read_all();
}

ErrorOr<void> Archive::write_entry(std::size_t index, int fd) const {
    auto reader = TRY(open_entry(index));
    return reader.write_to(fd);
}

}  // namespace vantrel::zip
