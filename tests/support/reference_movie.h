// A QuickTime reference movie: a file whose only content is the address of the movie to play.
// A media framework follows it by itself, on its own thread, and opens that address with a
// source of its own ("icy://" and "icyx://" with its HTTP source, "rtsph://" with its RTSP tunnel
// over HTTP): ftyp('qt  ') moov{ rmra{ rmda{ rdrf{ 0, 'url ', <length>, "<url>\0" }}}}.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vantrel::test_support {

namespace detail {

inline std::string be32(std::uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

inline std::string atom(std::string_view type, std::string_view content) {
    return be32(static_cast<std::uint32_t>(8 + content.size())) + std::string(type) + std::string(content);
}

}  // namespace detail

inline std::string reference_movie(std::string_view url) {
    using detail::atom;
    using detail::be32;
    const std::string target = std::string(url) + '\0';
    const std::string reference = be32(0) + "url " + be32(static_cast<std::uint32_t>(target.size())) + target;
    return atom("ftyp", std::string("qt  ") + be32(0) + "qt  ") + atom("moov", atom("rmra", atom("rmda", atom("rdrf", reference))));
}

}  // namespace vantrel::test_support
