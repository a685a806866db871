// The compressed bytes of one entry, read from the archive in chunks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"

namespace vantrel::zip {

class CompressedInput {
public:
    CompressedInput(int fd, std::uint64_t offset, std::uint64_t size) : fd_(fd), offset_(offset), left_(size) {}

    // The next chunk, valid until the next call; empty once every byte has been given. A file
    // that ends before the recorded size fails as truncated data.
    ErrorOr<std::string_view> next();

private:
    int fd_;
    std::uint64_t offset_;
    std::uint64_t left_;
    std::string chunk_;
};

}  // namespace vantrel::zip
