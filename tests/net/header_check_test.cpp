// Header names and values that would break the request framing are refused before sending.
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "net/header_check.h"

namespace vantrel::net {
namespace {

// Feeds name and value pairs to check_header and compares whether each is accepted, expecting a
// refusal to name the header.
struct HeaderCase {
    std::string name;
    std::string value;
    bool accepted;
};

class HeaderCheck : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderCheck, AcceptsOrRefuses) {
    const auto& c = GetParam();
    auto checked = check_header(c.name, c.value);
    EXPECT_EQ(checked.has_value(), c.accepted) << c.name << ": " << c.value;
    if (!checked) {
        // For the empty name this holds for any message, since an empty string is found at
        // position 0.
        EXPECT_NE(checked.error().message.find(c.name), std::string::npos);
    }
}

// Line breaks, NUL, DEL and escape are refused in values; a space, a colon or no text at all is
// refused in names. The NUL case passes its length, 3, because a string built from the bare
// literal would end at "a" and be accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderCheck,
    ::testing::Values(HeaderCase{"Cookie", "sys_sesid=abc; theme=dark", true},
                    HeaderCase{"Cookie", "a=1\tb=2", true},  // tab is allowed
                    HeaderCase{"Cookie", "", true},
                    HeaderCase{"Cookie", "caf\xC3\xA9", true},  // bytes above 0x7f pass
                    HeaderCase{"Cookie", "a=1\r\nX-Evil: 1", false},
                    HeaderCase{"Cookie", "a=1\nb", false},
                    HeaderCase{"Cookie", "a=1\rb", false},
                    HeaderCase{"Cookie", std::string("a\0b", 3), false},
                    HeaderCase{"Cookie", "a\x7f", false},
                    HeaderCase{"Cookie", "a\x1b[0m", false},
                    HeaderCase{"X Bad", "v", false},
                    HeaderCase{"X:Bad", "v", false},
                    HeaderCase{"", "v", false}));

}  // namespace
}  // namespace vantrel::net
