// Logging: the filter text, which directive decides a category's level, and the
// shape of a written line.
#include <chrono>
#include <ctime>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/log/log.h"

namespace vantrel::log {
namespace {

using Directives = std::vector<std::pair<std::string, Level>>;

// Flattens the parsed directives into plain pairs in their stored order, so one vector comparison
// checks targets, levels and order together.
Directives directives_of(const Filter& filter) {
    Directives out;
    for (const auto& d : filter.directives) out.emplace_back(d.target, d.level);
    return out;
}

// An absent `expected` and an empty one differ: "" and ",," are accepted and hold no directives,
// while "tov=" is refused.
struct FilterCase {
    std::string_view text;
    std::optional<Directives> expected;  // empty: the text is refused
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of the type it prints.
void PrintTo(const FilterCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ParseFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(ParseFilter, ReadsEveryDirectiveOrRefusesTheText) {
    const auto& c = GetParam();
    const auto filter = parse_filter(c.text);
    // The assertion ends the test if the text was accepted, so error() is read only from a refused
    // result.
    if (!c.expected) {
        ASSERT_FALSE(filter) << c.text;
        EXPECT_FALSE(filter.error().message.empty());
        return;
    }
    // The streamed part is evaluated only when the assertion fails, which is why error() can be
    // named here although the result normally holds a filter.
    ASSERT_TRUE(filter) << c.text << ": " << filter.error().message;
    EXPECT_EQ(directives_of(*filter), *c.expected) << c.text;
}

// A word alone is a level if it names one, in either case shown, and otherwise a target. One bad
// directive refuses the whole text: "info,tov=loud" does not fall back to plain "info". Empty
// pieces between commas are skipped, and the space in ", off" is ignored.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseFilter,
    ::testing::Values(
        FilterCase{"info", Directives{{"", Level::info}}},
        FilterCase{"WARN", Directives{{"", Level::warn}}},
        FilterCase{"debug,tov=trace", Directives{{"", Level::debug}, {"tov", Level::trace}}},
        FilterCase{"tov_subsystem=info,vantrel=warn", Directives{{"tov_subsystem", Level::info}, {"vantrel", Level::warn}}},
        FilterCase{"vantrel::tov::server=error, off", Directives{{"vantrel::tov::server", Level::error}, {"", Level::off}}},
        FilterCase{"tov", Directives{{"tov", Level::trace}}},  // a bare target enables all of it
        FilterCase{"", Directives{}},
        FilterCase{",,", Directives{}},
        FilterCase{"info,tov=loud", std::nullopt},
        FilterCase{"tov=", std::nullopt},
        FilterCase{"=info", std::nullopt},
        FilterCase{"a=b=c", std::nullopt},
        FilterCase{"debug,a b=info", std::nullopt}));

// With no directives there is nothing to match, so both the lookup for a category and the summary
// over the whole filter come out as off.
TEST(EmptyFilter, LetsNothingThrough) {
    const auto filter = parse_filter("");
    ASSERT_TRUE(filter);
    EXPECT_EQ(filter->level_for("tov"), Level::off);
    EXPECT_EQ(filter->most_verbose(), Level::off);
}

struct LevelCase {
    std::string_view filter;
    std::string_view category;
    Level expected;
};

void PrintTo(const LevelCase& c, std::ostream* os) { *os << '"' << c.filter << "\" for " << c.category; }

class FilterLevel : public ::testing::TestWithParam<LevelCase> {};

TEST_P(FilterLevel, TheNarrowestMatchingTargetWins) {
    const auto& c = GetParam();
    const auto filter = parse_filter(c.filter);
    ASSERT_TRUE(filter) << filter.error().message;
    EXPECT_EQ(filter->level_for(c.category), c.expected) << c.filter << " / " << c.category;
}

// A target matches a category that equals it or continues it with "::", and the longest match
// decides. With "tov=trace,tov::server=error", the category "tov::server::http" matches both
// targets and gets error, while "tov::serverx" matches only "tov" and gets trace. A bare level has
// the empty target, which matches every category but loses to a named one; without it an unmatched
// category is off.
INSTANTIATE_TEST_SUITE_P(
    Categories, FilterLevel,
    ::testing::Values(
        LevelCase{"info", "anything::at::all", Level::info},
        LevelCase{"debug,tov=trace", "tov", Level::trace},
        LevelCase{"debug,tov=trace", "tov::server", Level::trace},
        LevelCase{"debug,tov=trace", "tovx", Level::debug},
        LevelCase{"debug,tov=trace", "tov:server", Level::debug},
        LevelCase{"debug,tov=trace", "vantrel", Level::debug},
        LevelCase{"tov=warn", "tovx", Level::off},
        LevelCase{"tov=warn", "vantrel::tov", Level::off},
        // Order does not matter, only how narrow the target is.
        LevelCase{"tov::server=error,tov=trace", "tov::server::http", Level::error},
        LevelCase{"tov=trace,tov::server=error", "tov::server::http", Level::error},
        LevelCase{"tov=trace,tov::server=error", "tov::serverx", Level::trace},
        LevelCase{"tov=trace,tov::server=error,info", "tov::client", Level::trace},
        LevelCase{"tov_subsystem=info,vantrel=warn", "vantrel::tov::agent", Level::warn},
        LevelCase{"tov_subsystem=info,vantrel=warn", "tov_subsystem", Level::info},
        LevelCase{"tov_subsystem=info,vantrel=warn", "tov", Level::off}));

// regex_match has to cover the whole line, so a trailing newline or an extra field would fail. The
// two spaces before INFO are the separator and the padding to five columns.
TEST(FormatLine, HasTheTimeLevelCategoryMessageAndFields) {
    const std::string line = format_line(Level::info, "cat", "message", {{"a", 1}, {"b", "x"}});
    const std::regex shape(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{6}Z  INFO cat: message a=1 b=x)");
    EXPECT_TRUE(std::regex_match(line, shape)) << line;

    // Every level name takes five columns, right-aligned.
    const std::regex level_column(R"(\S+Z (TRACE|DEBUG| INFO| WARN|ERROR) c: m)");
    for (Level level : {Level::trace, Level::debug, Level::info, Level::warn, Level::error}) {
        const std::string text = format_line(level, "c", "m", {});
        EXPECT_TRUE(std::regex_match(text, level_column)) << text;
    }
    // The alternation above accepts any of the five names for any level, so this ties one level to
    // its own name.
    EXPECT_TRUE(std::regex_match(format_line(Level::warn, "c", "m", {}), std::regex(R"(\S+Z  WARN c: m)")));
}

TEST(FormatLine, TheTimeIsTheCurrentUtcTime) {
    // Rounded down because the stamp is read back in whole seconds: a line written at 5.7 s parses
    // as 5 s, which would lie before an unrounded 5.6 s. The upper bound needs no rounding, since
    // dropping the fraction only lowers the stamp.
    const auto before = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    const std::string line = format_line(Level::info, "c", "m", {});
    const auto after = std::chrono::system_clock::now();
    std::tm utc{};
    // strptime returns the position where it stopped, so the fraction, the "Z" and the rest of the
    // line are left unread; null means that the start of the line did not fit.
    ASSERT_NE(::strptime(line.c_str(), "%Y-%m-%dT%H:%M:%S", &utc), nullptr) << line;
    // timegm takes the fields as UTC. mktime would apply the machine's time zone and shift the
    // result wherever that is not UTC.
    const auto stamped = std::chrono::system_clock::from_time_t(::timegm(&utc));
    EXPECT_GE(stamped, before) << line;
    EXPECT_LE(stamped, after) << line;
}

}  // namespace
}  // namespace vantrel::log
