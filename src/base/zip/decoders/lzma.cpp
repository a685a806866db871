// Methods 14 and 95, decoded by liblzma. Method 14 is raw LZMA1 behind a short header: two
// bytes of encoder version, the size of the properties (two bytes) and the properties; its end
// is an end marker or the declared size. Method 95 is an XZ stream.
#include <lzma.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "base/zip/decoders/decoder.h"
#include "base/zip/little_endian.h"

namespace vantrel::zip {
namespace {

constexpr std::size_t lzma_header_size = 4;
constexpr std::size_t lzma_properties_size = 5;

Error lzma_failure(lzma_ret rc) {
    switch (rc) {
        case LZMA_MEM_ERROR: return Error("out of memory");
        case LZMA_MEMLIMIT_ERROR: return Error("out of memory");
        case LZMA_OPTIONS_ERROR: return corrupt_data("unsupported options");
        case LZMA_FORMAT_ERROR: return corrupt_data("not an XZ stream");
        default: return corrupt_data(fmt::format("liblzma error {}", static_cast<int>(rc)));
    }
}

class LzmaDecoder final : public StreamDecoder {
public:
    // `uncompressed_size` is known for method 14 (its stream may end without an end marker);
    // none for an XZ stream, which says where it ends.
    LzmaDecoder(CompressedInput& input, std::optional<std::uint64_t> uncompressed_size)
        : StreamDecoder(input), raw_size_(uncompressed_size) {
        if (!raw_size_) started_ = lzma_stream_decoder(&stream_, UINT64_MAX, 0) == LZMA_OK;
    }
    ~LzmaDecoder() override { lzma_end(&stream_); }
    LzmaDecoder(const LzmaDecoder&) = delete;
    LzmaDecoder& operator=(const LzmaDecoder&) = delete;

private:
    ErrorOr<Step> step(std::string_view in, std::span<char> out, bool input_done) override {
        if (!started_) {
            if (!raw_size_) return make_error("liblzma could not be initialised");
            return read_header(in);
        }
        stream_.next_in = reinterpret_cast<const std::uint8_t*>(in.data());
        stream_.avail_in = in.size();
        stream_.next_out = reinterpret_cast<std::uint8_t*>(out.data());
        stream_.avail_out = out.size();
        const lzma_ret rc = lzma_code(&stream_, input_done ? LZMA_FINISH : LZMA_RUN);
        const Step s{.consumed = in.size() - stream_.avail_in,
                     .produced = out.size() - stream_.avail_out,
                     .finished = rc == LZMA_STREAM_END};
        if (rc == LZMA_OK || rc == LZMA_STREAM_END || rc == LZMA_BUF_ERROR) return s;
        return make_error(lzma_failure(rc));
    }

    // Gathers the header of method 14, then starts the raw decoder with its properties.
    ErrorOr<Step> read_header(std::string_view in) {
        const std::size_t want = lzma_header_size + lzma_properties_size;
        const std::size_t take = std::min(in.size(), want - header_.size());
        header_.append(in.substr(0, take));
        if (header_.size() < want) return Step{.consumed = take};
        FieldReader r(header_);
        r.u16();
        if (r.u16() != lzma_properties_size) return make_error(corrupt_data("bad LZMA properties size"));
        const auto properties = r.bytes(lzma_properties_size);

        lzma_filter filters[2] = {{.id = LZMA_FILTER_LZMA1, .options = nullptr},
                                  {.id = LZMA_VLI_UNKNOWN, .options = nullptr}};
        if (lzma_properties_decode(&filters[0], nullptr, reinterpret_cast<const std::uint8_t*>(properties.data()),
                                   properties.size()) != LZMA_OK)
            return make_error(corrupt_data("bad LZMA properties"));
        auto* options = static_cast<lzma_options_lzma*>(filters[0].options);
        // With the size known the stream may still end in an end marker.
        filters[0].id = LZMA_FILTER_LZMA1EXT;
        options->ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
        options->ext_size_low = static_cast<std::uint32_t>(*raw_size_);
        options->ext_size_high = static_cast<std::uint32_t>(*raw_size_ >> 32);
        const lzma_ret rc = lzma_raw_decoder(&stream_, filters);
        std::free(options);
        if (rc != LZMA_OK) return make_error(lzma_failure(rc));
        started_ = true;
        return Step{.consumed = take};
    }

    lzma_stream stream_ = LZMA_STREAM_INIT;
    std::optional<std::uint64_t> raw_size_;
    std::string header_;
    bool started_ = false;
};

}  // namespace

std::unique_ptr<Decoder> make_lzma_decoder(CompressedInput& input, std::uint64_t uncompressed_size) {
    return std::make_unique<LzmaDecoder>(input, uncompressed_size);
}

std::unique_ptr<Decoder> make_xz_decoder(CompressedInput& input) {
    return std::make_unique<LzmaDecoder>(input, std::nullopt);
}

}  // namespace vantrel::zip
