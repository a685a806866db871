// Query strings as form fields: decoding, listed names only, duplicates and bad bytes.
#include <map>
#include <ostream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "subsystems/tov/server/http/query_string.h"

namespace vantrel::tov {
namespace {

using Fields = std::map<std::string, std::string>;

// Runs read_query_fields over a table of raw queries and compares the whole returned map, so a
// field that should have been skipped fails a row just as a wrong value does. Separate tests take
// the queries that must end in an error, and call form_decode directly on single texts.
struct QueryCase {
    std::string_view query;
    Fields expected;
};

void PrintTo(const QueryCase& c, std::ostream* os) { *os << '"' << c.query << '"'; }

class QueryFields : public ::testing::TestWithParam<QueryCase> {};

TEST_P(QueryFields, AreDecodedForTheListedNames) {
    const auto fields = read_query_fields(GetParam().query, {"cmd", "wait", "cookie"});
    // Stops the row here on an error, since the next line dereferences the result; error() is read
    // only when the assertion fails.
    ASSERT_TRUE(fields) << GetParam().query << ": " << fields.error().message;
    EXPECT_EQ(*fields, GetParam().expected) << GetParam().query;
}

// Bad input still gives a value: %FF%FE becomes two replacement characters, the cut-off sequence
// %E2%82 becomes one, and the malformed escapes in %zz%2 stay as written.
INSTANTIATE_TEST_SUITE_P(
    Queries, QueryFields,
    ::testing::Values(
        QueryCase{"cmd=ls+-l%20%2Fx&wait=true", {{"cmd", "ls -l /x"}, {"wait", "true"}}},
        QueryCase{"", {}},
        QueryCase{"&&cmd=a&&", {{"cmd", "a"}}},
        QueryCase{"cmd", {{"cmd", ""}}},
        QueryCase{"cmd=&wait", {{"cmd", ""}, {"wait", ""}}},
        QueryCase{"cmd=a=b", {{"cmd", "a=b"}}},
        QueryCase{"c%6Dd=x", {{"cmd", "x"}}},          // names are decoded too
        QueryCase{"cmd=a%2Bb%26c", {{"cmd", "a+b&c"}}},
        QueryCase{"x=1&x=2&cmd=a&y", {{"cmd", "a"}}},  // unlisted names, repeated or not, are skipped
        QueryCase{"CMD=a", {}},
        QueryCase{"cmd=%FF%FEx", {{"cmd", "\xEF\xBF\xBD\xEF\xBF\xBDx"}}},
        QueryCase{"cmd=%E2%82", {{"cmd", "\xEF\xBF\xBD"}}},
        QueryCase{"cmd=%C3%A9", {{"cmd", "\xC3\xA9"}}},
        QueryCase{"cmd=%zz%2", {{"cmd", "%zz%2"}}}));

// Names are compared after decoding, so c%6Fokie repeats cookie, and a repeat with an equal value
// fails too.
TEST(RepeatedQueryFields, FailWhenListed) {
    for (std::string_view query :
         {"cookie=a&cookie=b", "cookie=a&cmd=x&cookie=a", "cookie&cookie", "cookie=a&c%6Fokie=b"}) {
        const auto fields = read_query_fields(query, {"cmd", "cookie"});
        ASSERT_FALSE(fields) << query;
        EXPECT_EQ(fields.error().message, "duplicate field `cookie`") << query;
    }
}

TEST(FormDecode, ReadsPlusAsSpaceAndReplacesInvalidUtf8) {
    // An escaped plus must survive: only the literal + turns into a space, so %2B gives "+".
    EXPECT_EQ(form_decode("a+b%2B%20"), "a b+ ");
    EXPECT_EQ(form_decode("%80ok"), "\xEF\xBF\xBDok");
}

}  // namespace
}  // namespace vantrel::tov
