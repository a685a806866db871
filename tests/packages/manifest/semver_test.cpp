/*
 * Checks the reading of versions, the ordering of pre-releases and the matching of versions
 * against requirements. Versions are parsed first and then compared or handed to a parsed
 * requirement, so the later tests rely on the parser that the first one pins down. Most cases sit
 * in tables whose rows are independent, and the streamed text names the row that failed.
 */
#include "packages/manifest/semver.h"

#include <gtest/gtest.h>

namespace vantrel::packages {
namespace {

TEST(SemanticVersion, ReadsTheStandardFormAndNothingAroundIt) {
    const auto full = parse_version("1.20.3-rc.1+build.05");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->major, 1u);
    EXPECT_EQ(full->minor, 20u);
    EXPECT_EQ(full->patch, 3u);
    // Pre-release identifiers are split at the dots and stay text, even the numeric "1". Build
    // metadata stays one string and may hold a leading zero, as in "05", which a numeric
    // pre-release identifier may not.
    EXPECT_EQ(full->pre.identifiers, (std::vector<std::string>{"rc", "1"}));
    EXPECT_EQ(full->build, "build.05");

    // The messages are compared exactly and say which part was being read when parsing stopped.
    // The last row is 2^64, one more than an unsigned 64-bit number can hold, so it must be
    // reported and not wrap to 0.
    const std::pair<const char*, const char*> failures[] = {
        {"", "empty string, expected a semver version"},
        {"v1.0.0", "unexpected character 'v' while parsing major version number"},
        {" 1.0.0", "unexpected character ' ' while parsing major version number"},
        {"1.0.0 ", "unexpected character ' ' after patch version number"},
        {"1.0", "unexpected end of input while parsing minor version number"},
        {"01.0.0", "invalid leading zero in major version number"},
        {"1.0.0-01", "invalid leading zero in pre-release identifier"},
        {"1.0.0-", "empty identifier segment in pre-release identifier"},
        {"1.0.0-a..b", "empty identifier segment in pre-release identifier"},
        {"1.0.0+", "empty identifier segment in build metadata"},
        {"18446744073709551616.0.0", "value of major version number exceeds u64::MAX"},
    };
    for (const auto& [text, explanation] : failures) {
        const auto version = parse_version(text);
        // Ends the test here because the next line reads the error, which exists only when parsing
        // failed.
        ASSERT_FALSE(version) << text;
        EXPECT_EQ(version.error().message, explanation) << text;
    }
}

TEST(SemanticVersion, PreReleasesOrderBeforeTheRelease) {
    const char* ascending[] = {"1.0.0-alpha",  "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta",
                               "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1",       "1.0.0"};
    // Comparing neighbours is enough for a consistent order. Numeric identifiers compare as
    // numbers, so beta.2 comes before beta.11, and they sort below words, so alpha.1 comes before
    // alpha.beta. The release has no identifiers and must still come last.
    for (std::size_t i = 0; i + 1 < std::size(ascending); ++i)
        EXPECT_LT(parse_version(ascending[i])->pre, parse_version(ascending[i + 1])->pre) << ascending[i];
}

// Parts left out of a requirement widen it: "<=1" takes in 1.9.9, and ">1" therefore starts at
// 2.0.0. The caret fixes the leftmost part that is not zero, so ^0.2.3 stops before 0.3.0 and
// ^0.0.3 before 0.0.4. A bare "1" acts like ^1, and a comma demands that both sides match.
TEST(VersionRequirement, MatchesAsTheOperatorsSay) {
    struct Row {
        const char* requirement;
        const char* version;
        bool matches;
    } rows[] = {
        {">=1.0.0", "1.0.4", true},   {"^1.0", "1.0.4", true},     {"1.0.4", "1.0.4", true},
        {"~1.0", "1.0.4", true},      {"*", "1.0.4", true},        {">=1.1", "1.0.4", false},
        {"^2", "1.0.4", false},       {"=1.0.3", "1.0.4", false},  {"^1.2.3", "1.9.0", true},
        {"^1.2.3", "2.0.0", false},   {"^1.2.3", "1.2.2", false},  {"^0.2.3", "0.2.9", true},
        {"^0.2.3", "0.3.0", false},   {"^0.0.3", "0.0.4", false},  {"~1.2.3", "1.2.9", true},
        {"~1.2.3", "1.3.0", false},   {"~1", "1.9.0", true},       {"~1", "2.0.0", false},
        {"1.*", "1.5.0", true},       {"1.*", "2.0.0", false},     {"1", "1.99.0", true},
        {"1.2.x", "1.2.7", true},     {"1.2.X", "1.3.0", false},   {"X", "0.0.1", true},
        {">=1.0, <2", "1.5.0", true}, {">=1.0, <2", "2.0.0", false}, {"<=1", "1.9.9", true},
        {">1", "1.9.9", false},       {">1", "2.0.0", true},       {"<1.0.4", "1.0.4", false},
        {" >= 1.0 ,<1.1", "1.0.4", true},
        // A pre-release is matched only by a comparator that names it.
        {"^1.0.0", "1.1.0-beta", false}, {">=1.1.0-alpha", "1.1.0-beta", true}, {"*", "1.0.0-rc.1", false},
        {">=1.1.0-alpha", "1.1.0", true},
    };
    for (const auto& row : rows) {
        const auto requirement = parse_version_requirement(row.requirement);
        ASSERT_TRUE(requirement) << row.requirement << ": " << requirement.error().message;
        // The version is dereferenced without a check, so a new row must hold a text that
        // parse_version accepts.
        EXPECT_EQ(requirement->matches(*parse_version(row.version)), row.matches)
            << row.requirement << " against " << row.version;
    }
}

TEST(VersionRequirement, RefusesWhatIsNoRequirement) {
    // Among these, "1.*.3" has a number after a wildcard, "*, 1" joins a lone wildcard with
    // another comparator, ">=1.0 <2" lacks the comma and "1," ends on one.
    for (const char* text : {"", ">=", "v1", "1.*.3", "*, 1", ">=1.0 <2", "1.0.0-", "^", "1,"}) {
        EXPECT_FALSE(parse_version_requirement(text)) << text;
    }
}

}  // namespace
}  // namespace vantrel::packages
