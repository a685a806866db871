// Method 93: Zstandard frames, decoded by libzstd.
#include <zstd.h>

#include "base/zip/decoders/decoder.h"

namespace vantrel::zip {
namespace {

// An entry may hold several frames in a row, so the end of a frame finishes the contents only when
// the input has ended too.
class ZstdDecoder final : public StreamDecoder {
public:
    explicit ZstdDecoder(CompressedInput& input) : StreamDecoder(input), stream_(ZSTD_createDStream()) {}
    ~ZstdDecoder() override { ZSTD_freeDStream(stream_); }
    ZstdDecoder(const ZstdDecoder&) = delete;
    ZstdDecoder& operator=(const ZstdDecoder&) = delete;

private:
    ErrorOr<Step> step(std::string_view in, std::span<char> out, bool input_done) override {
        if (stream_ == nullptr) return make_error("libzstd could not be initialised");
        // Calling the library again here would start waiting for another frame, and a complete
        // entry would be reported as truncated.
        if (in.empty() && input_done && between_frames_) return Step{.finished = true};
        ZSTD_inBuffer source{in.data(), in.size(), 0};
        ZSTD_outBuffer target{out.data(), out.size(), 0};
        const std::size_t rc = ZSTD_decompressStream(stream_, &target, &source);
        if (ZSTD_isError(rc)) return make_error(corrupt_data(ZSTD_getErrorName(rc)));
        // A frame has ended and been flushed; the contents end there unless another frame follows.
        between_frames_ = rc == 0;
        // Ending inside a frame leaves this false, and the next step without progress becomes the
        // truncation error.
        return Step{.consumed = source.pos,
                    .produced = target.pos,
                    .finished = between_frames_ && input_done && source.pos == in.size()};
    }

    ZSTD_DStream* stream_;
    // Starts false, so an entry with no compressed bytes at all is truncated, not empty.
    bool between_frames_ = false;
};

}  // namespace

std::unique_ptr<Decoder> make_zstd_decoder(CompressedInput& input) {
    return std::make_unique<ZstdDecoder>(input);
}

}  // namespace vantrel::zip
