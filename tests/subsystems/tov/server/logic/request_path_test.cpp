// How a path sent by a client page is decoded: percent escapes, lossy UTF-8, and the cut at
// the first "?" or "#"; and that a path holding a NUL byte names no file.
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "subsystems/tov/server/logic/request_path.h"

namespace vantrel::tov {
namespace {

struct PathCase {
    std::string_view sent;
    std::string_view decoded;
};

class RequestPaths : public ::testing::TestWithParam<PathCase> {};

TEST_P(RequestPaths, DecodeAsClientPagesExpect) {
    EXPECT_EQ(decode_request_path(GetParam().sent).value_or("<refused>"), GetParam().decoded) << GetParam().sent;
}

INSTANTIATE_TEST_SUITE_P(
    Table, RequestPaths,
    ::testing::Values(
        PathCase{"/home/u/notes.txt", "/home/u/notes.txt"},
        PathCase{"%41b%2", "Ab%2"},                   // an escape cut short stays literal
        PathCase{"%zz", "%zz"},                       // so does one without hex digits
        PathCase{"%4a%4A", "JJ"},                     // either case
        PathCase{"a%20b", "a b"},
        PathCase{"a+b", "a+b"},                       // "+" is no blank in a path
        PathCase{"100%", "100%"},
        PathCase{"%%41", "%A"},
        PathCase{"/x/y?z=1", "/x/y"},
        PathCase{"/x/y%3Fz", "/x/y"},                 // decoded first, then cut
        PathCase{"/x/y%23frag", "/x/y"},
        PathCase{"/x/y#a?b", "/x/y"},
        PathCase{"#x", ""},
        PathCase{"?x", ""},
        PathCase{"", ""},
        PathCase{"/caf%C3%A9", "/caf\xC3\xA9"},       // escaped UTF-8 becomes the letter
        PathCase{"/bad%FFname", "/bad\xEF\xBF\xBDname"},  // an invalid byte becomes U+FFFD
        PathCase{"/raw\xC3(", "/raw\xEF\xBF\xBD("},
        PathCase{"/x/y?%00", "/x/y"}));  // a NUL after the cut is no part of the path

// The system would take the path only up to the NUL, a shorter path than the one sent.
TEST(RequestPathRefusal, ANulByteSentOrEscapedNamesNoFile) {
    using namespace std::string_view_literals;
    for (auto sent : {"/home/u/secret.txt\0/ignored"sv, "/home/u/secret.txt%00.html"sv, "\0"sv, "%00"sv}) {
        auto decoded = decode_request_path(sent);
        ASSERT_FALSE(decoded) << *decoded;
        EXPECT_EQ(decoded.error().message, "Invalid argument (os error 22)");
        EXPECT_NE(decode_request_text(sent).find('\0'), std::string::npos) << "only the decoding";
    }
}

}  // namespace
}  // namespace vantrel::tov
