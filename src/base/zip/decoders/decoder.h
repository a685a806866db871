// Decoders of the compression methods: each turns the compressed bytes of one entry into its
// contents, a piece at a time. Their errors are plain texts; the entry reader names the entry.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "base/error.h"
#include "base/zip/compressed_input.h"

namespace vantrel::zip {

class Decoder {
public:
    virtual ~Decoder() = default;
    // Fills `out` with up to out.size() bytes of contents; 0 only at the end of the contents.
    virtual ErrorOr<std::size_t> read(std::span<char> out) = 0;
};

// A decoder over a library that takes input and gives output in steps: this base feeds it
// chunks of the input and tells a stream cut short from a damaged one.
class StreamDecoder : public Decoder {
public:
    explicit StreamDecoder(CompressedInput& input) : input_(input) {}
    ErrorOr<std::size_t> read(std::span<char> out) final;

protected:
    struct Step {
        std::size_t consumed = 0;
        std::size_t produced = 0;
        bool finished = false;  // the compressed stream has ended
    };
    // Decodes from `in` into `out`; `input_done` when no input follows `in`.
    virtual ErrorOr<Step> step(std::string_view in, std::span<char> out, bool input_done) = 0;

private:
    CompressedInput& input_;
    std::string_view pending_;
    bool input_done_ = false;
    bool finished_ = false;
};

// The decoder of `method` over `input`, or none for a method this reader does not know.
// `uncompressed_size` ends an LZMA stream that has no end marker.
std::unique_ptr<Decoder> make_decoder(std::uint16_t method, CompressedInput& input,
                                      std::uint64_t uncompressed_size);

std::unique_ptr<Decoder> make_stored_decoder(CompressedInput& input);
std::unique_ptr<Decoder> make_deflate_decoder(CompressedInput& input);
std::unique_ptr<Decoder> make_deflate64_decoder(CompressedInput& input);
std::unique_ptr<Decoder> make_bzip2_decoder(CompressedInput& input);
std::unique_ptr<Decoder> make_lzma_decoder(CompressedInput& input, std::uint64_t uncompressed_size);
std::unique_ptr<Decoder> make_xz_decoder(CompressedInput& input);
std::unique_ptr<Decoder> make_zstd_decoder(CompressedInput& input);

// "the compressed data is corrupt (<detail>)", or without the brackets when there is no detail.
Error corrupt_data(std::string_view detail);

}  // namespace vantrel::zip
