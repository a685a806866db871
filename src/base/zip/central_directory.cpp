/*
 * Finds and reads the central directory of a ZIP file, working backwards from the file's end.
 * find_directory locates the end record in the tail and takes the directory's place from it, or
 * from the ZIP64 record when a locator stands in front. read_central_directory checks that place
 * against the file before it reads the bytes, then decodes the records in order. The FieldReader
 * moves forward with each call, so fields that are not wanted must still be read to reach the next
 * one.
 */
#include "base/zip/central_directory.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "base/zip/code_page_437.h"
#include "base/zip/errors.h"
#include "base/zip/little_endian.h"
#include "base/zip/read_at.h"

namespace vantrel::zip {
namespace {

constexpr std::uint32_t end_signature = 0x06054b50;
constexpr std::uint32_t zip64_locator_signature = 0x07064b50;
constexpr std::uint32_t zip64_end_signature = 0x06064b50;
constexpr std::uint32_t entry_signature = 0x02014b50;
// The fixed part of each record, without the name, extra field or comment that may follow.
constexpr std::size_t end_record_size = 22;
constexpr std::size_t zip64_locator_size = 20;
constexpr std::size_t zip64_end_size = 56;
constexpr std::size_t entry_record_size = 46;
// The comment's length is a 16-bit field, so the end record starts at most 22 + 65535 bytes before
// the end of a file that has nothing after it.
constexpr std::size_t max_comment = 0xFFFF;
constexpr std::uint16_t zip64_extra_id = 0x0001;
constexpr std::uint16_t utf8_flag = 0x0800;

// What the end records say about the directory.
struct DirectoryPlace {
    std::uint64_t entries = 0;
    std::uint64_t size = 0;
    std::uint64_t offset = 0;
    // Upper bound for the directory: the ZIP64 end record if one is used, else the ordinary end
    // record.
    std::uint64_t end = 0;  // where the records that follow the directory start
};

std::uint32_t signature_at(std::string_view bytes, std::size_t at) {
    FieldReader r(bytes.substr(at));
    return r.u32();
}

// The position of the end record in `tail`: the last one whose comment reaches exactly to the
// end of the file, else the last one whose comment fits in the file.
std::optional<std::size_t> find_end_record(std::string_view tail) {
    // Without this the subtraction below would wrap for a short file.
    if (tail.size() < end_record_size) return std::nullopt;
    std::optional<std::size_t> fitting;
    // Counts down with an unsigned index: a tail of 22 bytes starts at 1, runs the body once with
    // 0 and stops.
    for (std::size_t at = tail.size() - end_record_size + 1; at-- > 0;) {
        if (signature_at(tail, at) != end_signature) continue;
        FieldReader r(tail.substr(at + 20, 2));
        const std::size_t comment = r.u16();
        // In a tail of 100 bytes, a record at 70 with a comment of 8 ends exactly at 100 and wins
        // at once. With a comment of 5 it ends at 97 and is only remembered, as signature bytes
        // may also turn up inside a comment.
        if (at + end_record_size + comment == tail.size()) return at;
        if (!fitting && at + end_record_size + comment <= tail.size()) fitting = at;
    }
    return fitting;
}

// `locator` starts at the locator's signature and may run on past it; only its first 20 bytes are
// read. The record it points to replaces the values of the ordinary end record entirely.
ErrorOr<DirectoryPlace> read_zip64_end(int fd, std::string_view archive, std::string_view locator) {
    FieldReader l(locator);
    l.u32();
    const std::uint32_t disk = l.u32();
    const std::uint64_t record_offset = l.u64();
    const std::uint32_t disks = l.u32();
    // Both 0 and 1 are accepted as the number of disks.
    if (disk != 0 || disks > 1) return make_error(archive_error(archive, texts::multi_disk));
    auto record = read_at(fd, record_offset, zip64_end_size);
    if (!record) return make_error(archive_error(archive, record.error().message));
    if (record->size() < zip64_end_size || signature_at(*record, 0) != zip64_end_signature)
        return make_error(archive_error(archive, texts::bad_zip64_record));
    FieldReader r(*record);
    r.u32();
    // The record's own size and two version fields, passed over to reach the disk numbers at byte
    // 16.
    r.u64();
    r.u16();
    r.u16();
    const std::uint32_t this_disk = r.u32();
    const std::uint32_t directory_disk = r.u32();
    const std::uint64_t entries_here = r.u64();
    DirectoryPlace place;
    place.entries = r.u64();
    place.size = r.u64();
    place.offset = r.u64();
    place.end = record_offset;
    // A count for this disk that differs from the total means that some entries are on another
    // disk.
    if (this_disk != 0 || directory_disk != 0 || entries_here != place.entries)
        return make_error(archive_error(archive, texts::multi_disk));
    return place;
}

ErrorOr<DirectoryPlace> find_directory(int fd, std::string_view archive) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return make_error(archive_error(archive, Error::from_errno(errno).message));
    // Turns away a FIFO or device before its size is used or anything is read from it.
    if (!S_ISREG(st.st_mode)) return make_error(archive_error(archive, texts::not_regular_file));
    const auto file_size = static_cast<std::uint64_t>(st.st_size);
    const std::uint64_t tail_size = std::min<std::uint64_t>(file_size, end_record_size + max_comment);
    const std::uint64_t tail_offset = file_size - tail_size;
    auto tail = read_at(fd, tail_offset, tail_size);
    if (!tail) return make_error(archive_error(archive, tail.error().message));
    const auto at = find_end_record(*tail);
    if (!at) return make_error(archive_error(archive, texts::no_end_record));

    // The locator is looked for directly before the end record; the first test keeps the
    // subtraction from wrapping.
    if (*at >= zip64_locator_size &&
        signature_at(*tail, *at - zip64_locator_size) == zip64_locator_signature)
        return read_zip64_end(fd, archive, std::string_view(*tail).substr(*at - zip64_locator_size));

    FieldReader r(std::string_view(*tail).substr(*at + 4));
    const std::uint16_t this_disk = r.u16();
    const std::uint16_t directory_disk = r.u16();
    const std::uint16_t entries_here = r.u16();
    DirectoryPlace place;
    place.entries = r.u16();
    place.size = r.u32();
    place.offset = r.u32();
    // `at` counts from the start of the tail, so the tail's offset makes it a position in the
    // file.
    place.end = tail_offset + *at;
    if (this_disk != 0 || directory_disk != 0 || entries_here != place.entries)
        return make_error(archive_error(archive, texts::multi_disk));
    return place;
}

// Replaces the 32-bit fields that are at their maximum with the values of the ZIP64 extra field.
bool apply_zip64_extra(Entry& entry, std::string_view extra, std::uint16_t start_disk) {
    // Settled before any field is overwritten, because these three answers also say which values
    // the extra field holds.
    const bool need_uncompressed = entry.uncompressed_size == 0xFFFFFFFF;
    const bool need_compressed = entry.compressed_size == 0xFFFFFFFF;
    const bool need_offset = entry.local_header_offset == 0xFFFFFFFF;
    if (!need_uncompressed && !need_compressed && !need_offset) return start_disk == 0;
    FieldReader fields(extra);
    // Walks the blocks of the extra field, each an id, a size and that many bytes. Fewer than 4
    // bytes left over end the walk.
    while (fields.ok() && fields.position() + 4 <= extra.size()) {
        const std::uint16_t id = fields.u16();
        const std::uint16_t size = fields.u16();
        const auto data = fields.bytes(size);
        if (!fields.ok() || id != zip64_extra_id) continue;
        FieldReader r(data);
        // Only the values that are needed are stored, in this fixed order. If the uncompressed
        // size and the offset are at their maximum but the compressed size is not, the first 8
        // bytes are the uncompressed size and the next 8 the offset.
        if (need_uncompressed) entry.uncompressed_size = r.u64();
        if (need_compressed) entry.compressed_size = r.u64();
        if (need_offset) entry.local_header_offset = r.u64();
        if (start_disk == 0xFFFF && r.u32() != 0) return false;
        return r.ok();
    }
    // A field at its maximum with no ZIP64 block to replace it makes the record unusable.
    return false;
}

}  // namespace

ErrorOr<CentralDirectory> read_central_directory(int fd, std::string_view archive, std::uint64_t max_entries) {
    const auto place = TRY(find_directory(fd, archive));
    // Compares by subtraction, since offset + size could wrap with 64-bit values from the file.
    if (place.offset > place.end || place.size > place.end - place.offset)
        return make_error(archive_error(archive, texts::directory_outside));
    // Each record takes at least 46 bytes, so a directory of 100 bytes can hold no more than 2.
    // Dividing avoids an overflow, and the bound keeps the reserve below in proportion to the
    // bytes read.
    if (place.entries > place.size / entry_record_size)
        return make_error(archive_error(archive, texts::too_many_entries));
    if (place.entries > max_entries) {
        CentralDirectory unread;
        unread.offset = place.offset;
        unread.declared_entries = place.entries;
        return unread;
    }
    auto bytes = read_at(fd, place.offset, place.size);
    if (!bytes) return make_error(archive_error(archive, bytes.error().message));
    // A short read means the file ended before the directory did.
    if (bytes->size() != place.size) return make_error(archive_error(archive, texts::directory_outside));

    CentralDirectory directory;
    directory.offset = place.offset;
    directory.declared_entries = place.entries;
    directory.entries.reserve(place.entries);
    FieldReader r(*bytes);
    for (std::uint64_t i = 0; i < place.entries; ++i) {
        Entry e;
        const std::uint32_t signature = r.u32();
        e.made_by = r.u16();
        r.u16();  // version needed
        e.flags = r.u16();
        e.method = r.u16();
        r.u32();  // modification time and date
        e.crc32 = r.u32();
        e.compressed_size = r.u32();
        e.uncompressed_size = r.u32();
        const std::uint16_t name_size = r.u16();
        const std::uint16_t extra_size = r.u16();
        const std::uint16_t comment_size = r.u16();
        const std::uint16_t start_disk = r.u16();
        r.u16();  // internal attributes
        e.external_attributes = r.u32();
        e.local_header_offset = r.u32();
        e.raw_name = std::string(r.bytes(name_size));
        const auto extra = r.bytes(extra_size);
        // The comment is not kept, but the next record starts after it.
        r.bytes(comment_size);
        // One test covers all the reads above, so nothing from a cut-off record reaches the
        // result.
        if (!r.ok() || signature != entry_signature)
            return make_error(archive_error(archive, texts::directory_damaged));
        if (!apply_zip64_extra(e, extra, start_disk))
            return make_error(archive_error(archive, texts::directory_damaged));
        // With the flag set the name is taken as UTF-8, otherwise as code page 437. raw_name keeps
        // the bytes as stored.
        e.name = (e.flags & utf8_flag) != 0 ? e.raw_name : decode_code_page_437(e.raw_name);
        directory.entries.push_back(std::move(e));
    }
    return directory;
}

}  // namespace vantrel::zip
