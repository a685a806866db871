// What an "/agent" upgrade takes from its headers: header values as text, and the server
// URL from the page's origin.
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include <boost/beast/http/fields.hpp>
#include <gtest/gtest.h>

#include "subsystems/tov/server/ws/agent_socket.h"

namespace vantrel::tov {
namespace {

// Passes origin texts and header fields to two pure text functions, neither of which needs a
// connection. Both return an optional, and an empty one means there is nothing usable, whether the
// input is absent, blank or not acceptable.
struct OriginCase {
    std::string origin;
    std::optional<std::string> expected;
};

// The quotes make blank origins visible in a test listing, where the empty text and two spaces
// would otherwise look alike.
void PrintTo(const OriginCase& c, std::ostream* os) { *os << '"' << c.origin << '"'; }

class ServerUrl : public ::testing::TestWithParam<OriginCase> {};

TEST_P(ServerUrl, IsSchemeAndAuthorityOfTheOrigin) {
    EXPECT_EQ(server_url_from_origin(GetParam().origin), GetParam().expected) << GetParam().origin;
}

INSTANTIATE_TEST_SUITE_P(
    Origins, ServerUrl,
    ::testing::Values(
        OriginCase{"https://a.example:8443", "https://a.example:8443"},
        OriginCase{"https://a.example///", "https://a.example"},
        OriginCase{"https://a.example/path/x", "https://a.example"},
        OriginCase{"https://a.example/path/x/", "https://a.example"},
        OriginCase{"  https://a.example  ", "https://a.example"},
        OriginCase{"https:///x", std::nullopt},
        OriginCase{"null", "null"},
        OriginCase{"a.example/", "a.example"},
        OriginCase{"  ", std::nullopt},
        OriginCase{"", std::nullopt},
        OriginCase{"/", std::nullopt},
        OriginCase{"\xE3\x80\x80", std::nullopt},  // U+3000 only
        OriginCase{"app://host/", "app://host"}));

TEST(HeaderValueText, TakesVisibleAsciiAndTabOnly) {
    boost::beast::http::fields headers;
    EXPECT_EQ(header_value_text(headers, "origin"), std::nullopt);

    headers.set("Origin", "https://a.example");
    // Set as `Origin` and found as `origin`: Beast compares field names without regard to case.
    EXPECT_EQ(header_value_text(headers, "origin"), "https://a.example");
    headers.set("Cookie", "a=1;\tsys_sesid=x");
    EXPECT_EQ(header_value_text(headers, "cookie"), "a=1;\tsys_sesid=x");

    // One bad byte discards the whole value instead of being dropped from it: bytes from 0x80 up
    // and the delete character 0x7F. Values made only of spaces or a tab give nothing either,
    // though a tab between visible characters is kept.
    for (std::string value : {std::string("caf\xC3\xA9"), std::string("x\x80"), std::string("a\x7F"), std::string("  "),
                              std::string("\t")}) {
        // `set` replaces the earlier field of that name, so each value is tested alone.
        headers.set("X-Value", value);
        EXPECT_EQ(header_value_text(headers, "x-value"), std::nullopt) << value;
    }
}

}  // namespace
}  // namespace vantrel::tov
