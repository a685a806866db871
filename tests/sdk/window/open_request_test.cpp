// The limits of a window request: entry, title and size, each at and just past its bounds.
#include "sdk/window/open_request.h"

#include <gtest/gtest.h>

#include <string>

#include "sdk/window/window_texts.h"

namespace vantrel::sdk::window {
namespace {

TEST(WindowOpenRequest, EntryIsTrimmedAndMeasuredAsSent) {
    struct Case {
        std::string entry;
        std::optional<std::string> trimmed;  // none: refused
    };
    // The upper limit is held against the text as it came: a space and 8192 letters make 8193
    // bytes and are refused. The lower one is held against the trimmed text, so three spaces are
    // refused as empty.
    const Case cases[] = {
        {"  ./index.html \n", "./index.html"},
        {std::string(8192, 'a'), std::string(8192, 'a')},
        {std::string(8193, 'a'), std::nullopt},
        {" " + std::string(8192, 'a'), std::nullopt},  // trimming would shorten it, but it came longer
        {"   ", std::nullopt},
        {"", std::nullopt},
        {"\u3000./a\u00a0", "./a"},  // Unicode white space
    };
    for (const auto& c : cases) {
        // Shortened because some entries run to thousands of bytes; the byte count still tells
        // them apart.
        SCOPED_TRACE(c.entry.substr(0, 20) + " (" + std::to_string(c.entry.size()) + " bytes)");
        const auto got = checked_entry(c.entry);
        if (c.trimmed) {
            ASSERT_TRUE(got) << got.error().message;
            EXPECT_EQ(*got, *c.trimmed);
        } else {
            ASSERT_FALSE(got);
            EXPECT_EQ(got.error().message, texts::entry_size);
        }
    }
}

TEST(WindowOpenRequest, TitleOfAtMost256BytesAndBlankMeansNone) {
    struct Case {
        std::optional<std::string> title;
        bool accepted;
        std::optional<std::string> kept;
    };
    // As with the entry, the length is measured before trimming: 257 spaces are refused although a
    // blank title within the limit simply counts as none.
    const Case cases[] = {
        {std::nullopt, true, std::nullopt},
        {std::string(256, 't'), true, std::string(256, 't')},
        {std::string(257, 't'), false, std::nullopt},
        {std::string(257, ' '), false, std::nullopt},
        {"   ", true, std::nullopt},
        {"  Notes  ", true, "Notes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.value_or("<none>"));
        const auto got = checked_title(c.title);
        // Has to hold before the branches, which read either the value or the error.
        ASSERT_EQ(got.has_value(), c.accepted);
        if (c.accepted) {
            // The value is itself optional: an accepted blank title is a success that holds no
            // title.
            EXPECT_EQ(*got, c.kept);
        } else {
            EXPECT_EQ(got.error().message, texts::title_size);
        }
    }
}

TEST(WindowOpenRequest, SizeComesInPairsWithinItsRange) {
    struct Case {
        std::optional<double> width;
        std::optional<double> height;
        std::string_view refusal;  // empty: accepted
    };
    // Both bounds belong to the range, 200 to 10000 for the width and 120 to 10000 for the height,
    // and fractions are allowed, so 199.5 and 119.9 fall just below.
    const Case cases[] = {
        {std::nullopt, std::nullopt, ""},
        {200, 120, ""},
        {10000, 10000, ""},
        {640.5, 480.25, ""},
        {199.5, 300, texts::size_range},
        {300, 119.9, texts::size_range},
        {300, 10000.5, texts::size_range},
        {10001, 300, texts::size_range},
        {-300, 300, texts::size_range},
        // Together before any range: a lone width out of range still names the pair.
        {50, std::nullopt, texts::size_together},
        {std::nullopt, 300, texts::size_together},
    };
    for (const auto& c : cases) {
        // A missing side shows as -1 in the trace.
        SCOPED_TRACE(std::to_string(c.width.value_or(-1)) + " x " + std::to_string(c.height.value_or(-1)));
        const auto got = checked_size(c.width, c.height);
        if (c.refusal.empty()) {
            ASSERT_TRUE(got) << got.error().message;
            // A request without a size is accepted and gives a success holding no size. This check
            // also guards the two dereferences below.
            ASSERT_EQ(got->has_value(), c.width.has_value());
            if (c.width) {
                EXPECT_EQ((*got)->width, *c.width);
                EXPECT_EQ((*got)->height, *c.height);
            }
        } else {
            ASSERT_FALSE(got);
            EXPECT_EQ(got.error().message, c.refusal);
        }
    }
}

}  // namespace
}  // namespace vantrel::sdk::window
