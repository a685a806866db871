// The remote servers' session cookie picked out of a Cookie header.
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "subsystems/tov/connection/cookies.h"

namespace vantrel::tov {
namespace {

struct CookieCase {
    std::string_view header;
    std::optional<std::string> expected;
};

void PrintTo(const CookieCase& c, std::ostream* os) { *os << '"' << c.header << '"'; }

class SessionCookie : public ::testing::TestWithParam<CookieCase> {};

TEST_P(SessionCookie, IsFoundOrNot) {
    EXPECT_EQ(session_cookie_from_header(GetParam().header), GetParam().expected) << GetParam().header;
}

INSTANTIATE_TEST_SUITE_P(
    Headers, SessionCookie,
    ::testing::Values(
        CookieCase{"sys_sesid=abc", "sys_sesid=abc"},
        CookieCase{"a=1; sys_sesid=\"abc\"", "sys_sesid=abc"},
        CookieCase{"sys_sesid=\\\"x\\\"", "sys_sesid=x"},
        CookieCase{"a=1;sys_sesid = v2 ;b=2", "sys_sesid=v2"},
        CookieCase{"sys_sesid=a=b", "sys_sesid=a=b"},
        // A part without "=" ends the search.
        CookieCase{"foo; sys_sesid=abc", std::nullopt},
        // A value without any letter or digit does not count; a later one does.
        CookieCase{"sys_sesid=---; sys_sesid=z9", "sys_sesid=z9"},
        CookieCase{"sys_sesid=\"\"", std::nullopt},
        CookieCase{" SYS_SESID=a", std::nullopt},
        CookieCase{"xsys_sesid=a; sys_sesidx=b", std::nullopt},
        CookieCase{"", std::nullopt}));

}  // namespace
}  // namespace vantrel::tov
