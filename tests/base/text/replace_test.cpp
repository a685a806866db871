/*
 * Checks that replacement runs once from left to right over the original text.
 */
#include "base/text/replace.h"

#include <gtest/gtest.h>

namespace vantrel::text {
namespace {

TEST(ReplaceEvery, ReplacesEachOccurrenceOnceFromLeftToRight) {
    struct Case {
        const char* text;
        const char* from;
        const char* to;
        const char* expected;
    };
    // In "aaa" the first two letters become "b" and the single "a" left over stays, giving "ba".
    // An empty search text changes nothing.
    const Case cases[] = {
        {"a{p}b{p}", "{p}", "/x", "a/xb/x"},
        {"{p}", "{p}", "{p}{p}", "{p}{p}"},  // inserted text is not searched again
        {"aaa", "aa", "b", "ba"},
        {"\r\n\r\n", "\r\n", "\n", "\n\n"},
        {"abc", "", "x", "abc"},
        {"", "a", "b", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(replace_every(c.text, c.from, c.to), c.expected) << c.text;
}

}  // namespace
}  // namespace vantrel::text
