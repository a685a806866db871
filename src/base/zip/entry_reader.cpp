/*
 * Decodes one entry while counting down its declared size and carrying a running CRC-32. open sets
 * up the compressed input and the decoder on top of it; read_all and write_to both loop over read
 * until it gives 0. Bytes handed out before that point have not been checked against the CRC-32
 * yet.
 */
#include "base/zip/entry_reader.h"

#include <zlib.h>

#include <algorithm>

#include <fmt/format.h>

#include "base/fs/write_all.h"
#include "base/zip/errors.h"

namespace vantrel::zip {
namespace {
constexpr std::size_t copy_chunk = 64 * 1024;
}

// Only a pointer to the entry is kept, so the Entry must outlive the reader.
EntryReader::EntryReader(std::string archive, const Entry& entry, std::unique_ptr<CompressedInput> input)
    : archive_(std::move(archive)), entry_(&entry), input_(std::move(input)), left_(entry.uncompressed_size) {}

ErrorOr<EntryReader> EntryReader::open(std::string archive, const Entry& entry, int fd, std::uint64_t data_offset) {
    if (entry.is_encrypted()) return make_error(entry_error(archive, entry.name, texts::encrypted));
    EntryReader reader(std::move(archive), entry,
                       std::make_unique<CompressedInput>(fd, data_offset, entry.compressed_size));
    // The input lives on the heap, so its address stays the same when the reader is moved out to
    // the caller.
    reader.decoder_ = make_decoder(entry.method, *reader.input_, entry.uncompressed_size);
    if (!reader.decoder_)
        return make_error(reader.fail(fmt::format("{} {}", texts::unsupported_method, entry.method)));
    return reader;
}

Error EntryReader::fail(std::string_view what) const {
    return entry_error(archive_, entry_->name, what);
}

ErrorOr<std::size_t> EntryReader::read(std::span<char> out) {
    if (done_ || out.empty()) return 0;
    // An entry declared with 0 bytes comes here on its first read, so its stream and CRC-32 are
    // checked too.
    if (left_ == 0) {
        // Everything declared has been given: one byte more would be a stream larger than declared.
        char probe = 0;
        auto more = decoder_->read(std::span<char>(&probe, 1));
        if (!more) return make_error(fail(more.error().message));
        if (*more != 0) return make_error(fail(texts::larger_than_declared));
        if (crc_ != entry_->crc32) return make_error(fail(texts::crc_mismatch));
        done_ = true;
        return 0;
    }
    // With 65536 bytes of room and 100 left, 100 are asked for. The minimum is taken in 64 bits,
    // so a large remainder is not cut before the comparison.
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), left_));
    auto got = decoder_->read(out.first(want));
    if (!got) return make_error(fail(got.error().message));
    if (*got == 0) return make_error(fail(texts::shorter_than_declared));
    crc_ = static_cast<std::uint32_t>(
        crc32(crc_, reinterpret_cast<const Bytef*>(out.data()), static_cast<uInt>(*got)));
    left_ -= *got;
    return *got;
}

ErrorOr<std::string> EntryReader::read_all() {
    std::string out;
    std::string chunk(copy_chunk, '\0');
    while (const std::size_t n = TRY(read(chunk))) out.append(chunk.data(), n);
    return out;
}

// Pieces are written as they are decoded, so a failure, even a CRC-32 mismatch at the very end,
// leaves the earlier ones in the file.
ErrorOr<void> EntryReader::write_to(int fd) {
    std::string chunk(copy_chunk, '\0');
    while (const std::size_t n = TRY(read(chunk))) {
        if (auto written = fs::write_all(fd, std::string_view(chunk.data(), n)); !written)
            return make_error(Error(fail("cannot write the contents").message, written.error()));
    }
    return {};
}

}  // namespace vantrel::zip
