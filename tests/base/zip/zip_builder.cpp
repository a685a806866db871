/*
 * Builds ZIP archives in memory, byte by byte, so that tests can also record values that don't
 * match the data. For each entry build_zip takes the given compressed bytes or has compress() run
 * the library encoder for the method, then writes the local header and data to one string and the
 * matching central directory record to another. The directory and the end records follow once all
 * entries are written, because they need the final offsets. Overrides in TestEntry and
 * ArchiveShape change what is recorded and leave the layout as it is. write_bytes puts the result
 * on disk.
 */
#include "base/zip/zip_builder.h"

#include <bzlib.h>
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include <fstream>
#include <stdexcept>

namespace vantrel::zip::testing {
namespace {

// Little-endian, as ZIP stores its numbers: 0x1234 becomes 34 12. Higher bits are dropped without
// an error, so 70000 is written as 4464.
void put16(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 2; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
// Keeps the low 32 bits; the signature 0x04034b50 comes out as 50 4b 03 04, which begins with
// "PK".
void put32(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void put64(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string raw_deflate(const std::string& data) {
    // Negative window bits make zlib leave out its own header and checksum, since a ZIP entry
    // holds the bare Deflate stream. deflateBound needs the initialised stream and returns room
    // enough for a single Z_FINISH call to complete.
    z_stream s{};
    deflateInit2(&s, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&s, data.size()), '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    s.avail_in = static_cast<uInt>(data.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

std::string bzip2(const std::string& data) {
    // The worst case the library documents, one percent plus 600 bytes: 1000 bytes of input get
    // 1610. `size` goes in as the capacity and comes back as the length written.
    unsigned size = static_cast<unsigned>(data.size() + data.size() / 100 + 600);
    std::string out(size, '\0');
    BZ2_bzBuffToBuffCompress(out.data(), &size, const_cast<char*>(data.data()), static_cast<unsigned>(data.size()), 9,
                             0, 0);
    out.resize(size);
    return out;
}

// The ZIP LZMA header (version 9.20, five bytes of properties), then raw LZMA1 with an end marker.
std::string lzma_zip(const std::string& data) {
    lzma_options_lzma options{};
    lzma_lzma_preset(&options, 6);
    // The filter points at `options`, which must stay alive while the encoder runs; the
    // LZMA_VLI_UNKNOWN entry ends the chain.
    lzma_filter filters[2] = {{.id = LZMA_FILTER_LZMA1, .options = &options}, {.id = LZMA_VLI_UNKNOWN, .options = nullptr}};
    std::uint32_t props_size = 0;
    // The raw encoder writes no header, so the properties a decoder needs are encoded separately
    // and put in front of the body.
    lzma_properties_size(&props_size, &filters[0]);
    std::string props(props_size, '\0');
    lzma_properties_encode(&filters[0], reinterpret_cast<std::uint8_t*>(props.data()));
    lzma_stream s = LZMA_STREAM_INIT;
    if (lzma_raw_encoder(&s, filters) != LZMA_OK) throw std::runtime_error("lzma_raw_encoder failed");
    std::string body(data.size() + data.size() / 2 + 1024, '\0');
    s.next_in = reinterpret_cast<const std::uint8_t*>(data.data());
    s.avail_in = data.size();
    s.next_out = reinterpret_cast<std::uint8_t*>(body.data());
    s.avail_out = body.size();
    // LZMA_OK means there is more to write, so the call is repeated until another status such as
    // LZMA_STREAM_END comes back.
    while (lzma_code(&s, LZMA_FINISH) == LZMA_OK) {
    }
    body.resize(s.total_out);
    lzma_end(&s);
    std::string out;
    // With five bytes of properties the header starts 09 14 05 00.
    out += static_cast<char>(9);
    out += static_cast<char>(20);
    put16(out, props.size());
    return out + props + body;
}

std::string xz(const std::string& data) {
    std::string out(lzma_stream_buffer_bound(data.size()), '\0');
    // The encoder appends at `pos` and moves it forward, so it starts at 0 and ends as the length
    // of the XZ stream.
    std::size_t pos = 0;
    lzma_easy_buffer_encode(6, LZMA_CHECK_CRC64, nullptr, reinterpret_cast<const std::uint8_t*>(data.data()),
                            data.size(), reinterpret_cast<std::uint8_t*>(out.data()), &pos, out.size());
    out.resize(pos);
    return out;
}

std::string zstd(const std::string& data) {
    std::string out(ZSTD_compressBound(data.size()), '\0');
    // ZSTD_compress runs while `out` still has its full bound; its return value, the frame length,
    // then cuts the string down.
    out.resize(ZSTD_compress(out.data(), out.size(), data.data(), data.size(), 3));
    return out;
}

// Taken over the uncompressed contents, as ZIP records it; empty contents give 0.
std::uint32_t crc_of(const std::string& data) {
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

}  // namespace

std::string compress(std::uint16_t method, const std::string& data) {
    // Deflate64, method 9, has no case, so such entries must bring their own compressed bytes.
    switch (method) {
        case 0: return data;
        case 8: return raw_deflate(data);
        case 12: return bzip2(data);
        case 14: return lzma_zip(data);
        case 93: return zstd(data);
        case 95: return xz(data);
        default: throw std::invalid_argument("no test compressor for this method");
    }
}

std::string build_zip(const std::vector<TestEntry>& entries, const ArchiveShape& shape) {
    std::string file;
    std::string directory;
    for (const auto& e : entries) {
        // The recorded compressed size is the length of these bytes whatever is overridden; only
        // the uncompressed size can be declared differently.
        const std::string data = e.compressed ? *e.compressed : compress(e.method, e.contents);
        const std::uint32_t crc = e.crc32 ? *e.crc32 : crc_of(e.contents);
        const std::uint64_t size = e.declared_size ? *e.declared_size : e.contents.size();
        // Read before the local header is appended, so it is where that header starts. A stored
        // entry "a.txt" of 10 bytes takes 30 + 5 + 10, which puts the next one at 45.
        const std::uint64_t offset = e.offset ? *e.offset : file.size();
        std::string local_extra;
        std::string central_extra;
        if (e.zip64) {
            put16(local_extra, 1);
            // The length counts only what follows: two 8-byte values here, and three in the
            // central copy, which adds the offset.
            put16(local_extra, 16);
            put64(local_extra, size);
            put64(local_extra, data.size());
            put16(central_extra, 1);
            put16(central_extra, 24);
            put64(central_extra, size);
            put64(central_extra, data.size());
            put64(central_extra, offset);
        }
        // All ones in a 32-bit field sends the reader to the ZIP64 extra field for the real value.
        const auto small = [&](std::uint64_t v) { return e.zip64 ? 0xFFFFFFFFu : v; };

        put32(file, 0x04034b50);
        put16(file, e.zip64 ? 45 : 20);
        put16(file, e.flags);
        put16(file, e.method);
        put32(file, 0);
        put32(file, crc);
        // The header has the compressed size first, the ZIP64 extra field the uncompressed one;
        // swapping either pair breaks the entry.
        put32(file, small(data.size()));
        put32(file, small(size));
        put16(file, e.name.size());
        put16(file, local_extra.size());
        file += e.name + local_extra + data;

        put32(directory, 0x02014b50);
        put16(directory, e.made_by);
        put16(directory, e.zip64 ? 45 : 20);
        put16(directory, e.flags);
        put16(directory, e.method);
        put32(directory, 0);
        put32(directory, crc);
        put32(directory, small(data.size()));
        put32(directory, small(size));
        put16(directory, e.name.size());
        put16(directory, central_extra.size());
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, e.external_attributes);
        put32(directory, small(offset));
        directory += e.name + central_extra;
    }
    // Must be read before the directory is appended, or it would point at the directory's end.
    const std::uint64_t directory_offset = file.size();
    const std::uint64_t count = shape.declared_entries ? *shape.declared_entries : entries.size();
    file += directory;
    if (shape.zip64_end) {
        const std::uint64_t record = file.size();
        put32(file, 0x06064b50);
        // The record's size without its signature and this field: 2 + 2 + 4 + 4 + 4 * 8 = 44.
        // Adding a field below changes it.
        put64(file, 44);
        put16(file, 45);
        put16(file, 45);
        put32(file, 0);
        put32(file, 0);
        // Written twice, as the entries on this disk and in total, so a declared count replaces
        // both.
        put64(file, count);
        put64(file, count);
        put64(file, directory.size());
        put64(file, directory_offset);
        put32(file, 0x07064b50);
        put32(file, 0);
        // The locator points at the ZIP64 end record, whose offset was saved before the record was
        // written.
        put64(file, record);
        put32(file, 1);
    }
    put32(file, 0x06054b50);
    put16(file, 0);
    put16(file, 0);
    put16(file, shape.zip64_end ? 0xFFFF : count);
    put16(file, shape.zip64_end ? 0xFFFF : count);
    put32(file, shape.zip64_end ? 0xFFFFFFFF : directory.size());
    put32(file, shape.zip64_end ? 0xFFFFFFFF : directory_offset);
    // The comment is the last thing in the file, so its length lets a reader confirm the end
    // record it found by searching backwards.
    put16(file, shape.comment.size());
    return file + shape.comment;
}

void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the file is complete on return;
    // an existing one is overwritten.
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace vantrel::zip::testing
