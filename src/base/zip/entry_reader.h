// The contents of one entry, decoded a piece at a time. It never gives more bytes than the
// entry declares: a stream that would go on fails as soon as it is seen to, and at the end the
// size and the CRC-32 are checked.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "base/error.h"
#include "base/zip/compressed_input.h"
#include "base/zip/decoders/decoder.h"
#include "base/zip/entry.h"

namespace vantrel::zip {

class EntryReader {
public:
    // Reads the entry whose compressed data starts at `data_offset` of `fd`, which must stay
    // open while the reader is used; errors name `archive` and the entry. Encrypted entries and
    // unknown methods fail here.
    static ErrorOr<EntryReader> open(std::string archive, const Entry& entry, int fd, std::uint64_t data_offset);

    // Up to out.size() bytes; 0 at the end, once the size and the CRC-32 have been found right.
    ErrorOr<std::size_t> read(std::span<char> out);

    // Everything that is left of the contents.
    ErrorOr<std::string> read_all();
    // Writes what is left of the contents to `fd`; a failed write carries the system's text as
    // its cause.
    ErrorOr<void> write_to(int fd);

    [[nodiscard]] const Entry& entry() const { return *entry_; }

private:
    EntryReader(std::string archive, const Entry& entry, std::unique_ptr<CompressedInput> input);
    Error fail(std::string_view what) const;

    std::string archive_;
    const Entry* entry_;
    std::unique_ptr<CompressedInput> input_;
    std::unique_ptr<Decoder> decoder_;
    std::uint64_t left_;
    std::uint32_t crc_ = 0;
    bool done_ = false;
};

}  // namespace vantrel::zip
