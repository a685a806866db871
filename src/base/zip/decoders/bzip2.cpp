// Method 12: a bzip2 stream, decoded by libbz2.
#include <bzlib.h>

#include <fmt/format.h>

#include "base/zip/decoders/decoder.h"

namespace vantrel::zip {
namespace {

// Each step lends libbz2 the caller's buffers and derives progress from how far the two avail
// counters fell; stream_ keeps the decoding state between steps.
class Bzip2Decoder final : public StreamDecoder {
public:
    explicit Bzip2Decoder(CompressedInput& input) : StreamDecoder(input) {
        // A constructor cannot return an error, so a failed start is remembered and reported by
        // the first step.
        ready_ = BZ2_bzDecompressInit(&stream_, 0, 0) == BZ_OK;
    }
    ~Bzip2Decoder() override {
        if (ready_) BZ2_bzDecompressEnd(&stream_);
    }
    Bzip2Decoder(const Bzip2Decoder&) = delete;
    Bzip2Decoder& operator=(const Bzip2Decoder&) = delete;

private:
    ErrorOr<Step> step(std::string_view in, std::span<char> out, bool) override {
        if (!ready_) return make_error("libbz2 could not be initialised");
        // The library's field is not const, hence the cast.
        stream_.next_in = const_cast<char*>(in.data());
        stream_.avail_in = static_cast<unsigned>(in.size());
        stream_.next_out = out.data();
        stream_.avail_out = static_cast<unsigned>(out.size());
        const int rc = BZ2_bzDecompress(&stream_);
        const Step s{.consumed = in.size() - stream_.avail_in,
                     .produced = out.size() - stream_.avail_out,
                     .finished = rc == BZ_STREAM_END};
        // A step without progress can still be BZ_OK; StreamDecoder::read decides whether that
        // means truncation.
        if (rc == BZ_OK || rc == BZ_STREAM_END) return s;
        return make_error(corrupt_data(fmt::format("bzip2 error {}", rc)));
    }

    // Zeroed before init runs, since null allocator pointers select the library's defaults.
    bz_stream stream_{};
    bool ready_ = false;
};

}  // namespace

std::unique_ptr<Decoder> make_bzip2_decoder(CompressedInput& input) {
    return std::make_unique<Bzip2Decoder>(input);
}

}  // namespace vantrel::zip
