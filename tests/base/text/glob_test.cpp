/*
 * Checks that a glob pattern has to cover the whole text, compares letters case-sensitively and
 * lets "*" stand for any run of characters, by sending each row of one table through the matcher.
 */
#include <gtest/gtest.h>

#include "base/text/glob.h"

namespace vantrel::text {
namespace {

struct GlobCase {
    const char* pattern;
    const char* text;
    bool matches;
};

class Glob : public ::testing::TestWithParam<GlobCase> {};

TEST_P(Glob, MatchesTheWholeText) {
    EXPECT_EQ(glob_matches(GetParam().pattern, GetParam().text), GetParam().matches)
        << GetParam().pattern << " ~ " << GetParam().text;
}

// "*" may stand for nothing, so "frame-application-" matches its own pattern. Both ends are
// anchored: a leading "x" or a "d" after the final "c" makes the match fail, and the empty pattern
// matches only the empty text.
INSTANTIATE_TEST_SUITE_P(
    Cases, Glob,
    ::testing::Values(GlobCase{"main", "main", true}, GlobCase{"main", "main2", false},
                      GlobCase{"main", "Main", false}, GlobCase{"frame-application-*", "frame-application-", true},
                      GlobCase{"frame-application-*", "frame-application-1234", true},
                      GlobCase{"frame-application-*", "content-application-1234", false},
                      GlobCase{"frame-application-*", "xframe-application-1", false},
                      GlobCase{"a*b*c", "aXXbYYbc", true}, GlobCase{"a*b*c", "a-b-b-c", true},
                      GlobCase{"a*b*c", "aXXbYYbcd", false}, GlobCase{"*", "", true}, GlobCase{"", "x", false},
                      GlobCase{"", "", true}, GlobCase{"https://*", "https://example.com/a?b", true},
                      GlobCase{"mailto:*", "MAILTO:x", false}));

}  // namespace
}  // namespace vantrel::text
