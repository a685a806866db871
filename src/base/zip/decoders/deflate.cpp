// Method 8: a raw Deflate stream, inflated by zlib.
#include <zlib.h>

#include "base/zip/decoders/decoder.h"

namespace vantrel::zip {
namespace {

// Keeps one inflate state across steps, so a stream may be split at any byte between chunks and
// output buffers.
class DeflateDecoder final : public StreamDecoder {
public:
    explicit DeflateDecoder(CompressedInput& input) : StreamDecoder(input) {
        // Negative window bits select raw Deflate; a positive value would make zlib expect its own
        // header and checksum.
        ready_ = inflateInit2(&stream_, -MAX_WBITS) == Z_OK;
    }
    ~DeflateDecoder() override {
        if (ready_) inflateEnd(&stream_);
    }
    // A copy would share the inflate state and end it twice.
    DeflateDecoder(const DeflateDecoder&) = delete;
    DeflateDecoder& operator=(const DeflateDecoder&) = delete;

private:
    ErrorOr<Step> step(std::string_view in, std::span<char> out, bool) override {
        if (!ready_) return make_error("zlib could not be initialised");
        stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        stream_.avail_in = static_cast<uInt>(in.size());
        stream_.next_out = reinterpret_cast<Bytef*>(out.data());
        stream_.avail_out = static_cast<uInt>(out.size());
        const int rc = inflate(&stream_, Z_NO_FLUSH);
        const Step s{.consumed = in.size() - stream_.avail_in,
                     .produced = out.size() - stream_.avail_out,
                     .finished = rc == Z_STREAM_END};
        // Z_BUF_ERROR only means that no progress was possible, so it is passed on as an empty
        // step and StreamDecoder::read tells truncation from damage.
        if (rc == Z_OK || rc == Z_STREAM_END || rc == Z_BUF_ERROR) return s;
        // zlib may leave msg null, and corrupt_data then omits the brackets.
        return make_error(corrupt_data(stream_.msg != nullptr ? stream_.msg : ""));
    }

    z_stream stream_{};
    bool ready_ = false;
};

}  // namespace

std::unique_ptr<Decoder> make_deflate_decoder(CompressedInput& input) {
    return std::make_unique<DeflateDecoder>(input);
}

}  // namespace vantrel::zip
