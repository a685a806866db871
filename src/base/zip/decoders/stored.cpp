// Method 0: the contents are stored as they are.
#include <algorithm>
#include <cstring>

#include "base/zip/decoders/decoder.h"

namespace vantrel::zip {
namespace {

// Stored data has no end mark, so the end of the input is the end of the contents.
class StoredDecoder final : public StreamDecoder {
public:
    using StreamDecoder::StreamDecoder;

private:
    ErrorOr<Step> step(std::string_view in, std::span<char> out, bool input_done) override {
        const std::size_t n = std::min(in.size(), out.size());
        // An empty view may hold a null pointer, which memcpy must not be given.
        if (n > 0) std::memcpy(out.data(), in.data(), n);
        // Bytes that did not fit stay pending for the next step.
        return Step{.consumed = n, .produced = n, .finished = input_done && n == in.size()};
    }
};

}  // namespace

std::unique_ptr<Decoder> make_stored_decoder(CompressedInput& input) {
    return std::make_unique<StoredDecoder>(input);
}

}  // namespace vantrel::zip
