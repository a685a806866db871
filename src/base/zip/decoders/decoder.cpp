/*
 * Drives a library decoder's step() until the caller's buffer is full or the stream ends, picks
 * the decoder for a method number and words the corruption error.
 */
#include "base/zip/decoders/decoder.h"

#include <fmt/format.h>

#include "base/zip/entry.h"
#include "base/zip/errors.h"

namespace vantrel::zip {

ErrorOr<std::size_t> StreamDecoder::read(std::span<char> out) {
    std::size_t produced = 0;
    while (produced < out.size() && !finished_) {
        // next() invalidates the previous chunk, so pending_ must be drained first.
        if (pending_.empty() && !input_done_) {
            pending_ = TRY(input_.next());
            // An empty chunk marks the end, yet step() still runs so that held-back output can be
            // flushed.
            input_done_ = pending_.empty();
        }
        const Step s = TRY(step(pending_, out.subspan(produced), input_done_));
        pending_.remove_prefix(s.consumed);
        produced += s.produced;
        finished_ = s.finished;
        // Repeating a step that moved nothing would loop forever: with the input over the data is
        // cut short, with bytes pending it is damaged.
        if (!s.finished && s.consumed == 0 && s.produced == 0) {
            if (input_done_) return make_error(std::string(texts::truncated));
            if (!pending_.empty()) return make_error(corrupt_data("the decoder made no progress"));
        }
    }
    return produced;
}

std::unique_ptr<Decoder> make_decoder(std::uint16_t method, CompressedInput& input,
                                      std::uint64_t uncompressed_size) {
    switch (static_cast<Method>(method)) {
        case Method::stored: return make_stored_decoder(input);
        case Method::deflate: return make_deflate_decoder(input);
        case Method::deflate64: return make_deflate64_decoder(input);
        case Method::bzip2: return make_bzip2_decoder(input);
        case Method::lzma: return make_lzma_decoder(input, uncompressed_size);
        case Method::zstd: return make_zstd_decoder(input);
        case Method::xz: return make_xz_decoder(input);
    }
    // A number outside the enum, such as 1, matches no case.
    return nullptr;
}

Error corrupt_data(std::string_view detail) {
    if (detail.empty()) return Error(std::string(texts::corrupt));
    return Error(fmt::format("{} ({})", texts::corrupt, detail));
}

}  // namespace vantrel::zip
