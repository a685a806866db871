/*
 * Feeds byte chunks to a LineSplitter and checks which lines come out and what stays buffered. The
 * table-driven test joins what feed() returns with the remainder from finish(), so each case
 * states the whole result for one way of cutting the stream. The later tests pin down when a line
 * becomes available, through feed() and through the append() and next_line() pair.
 */
#include "runtime/spawn/line_splitter.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vantrel::process {
namespace {

struct SplitCase {
    const char* name;
    std::vector<std::string> chunks;
    std::vector<std::string> lines;  // including the flushed last line
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class LineSplitting : public ::testing::TestWithParam<SplitCase> {};

TEST_P(LineSplitting, CutsTheStreamIntoLines) {
    LineSplitter splitter;
    std::vector<std::string> lines;
    for (const auto& chunk : GetParam().chunks)
        for (auto& line : splitter.feed(chunk)) lines.push_back(std::move(line));
    // Only a line without its line feed is left by now; input that ended in one gives nothing
    // here.
    if (auto last = splitter.finish()) lines.push_back(std::move(*last));
    EXPECT_EQ(lines, GetParam().lines);
    EXPECT_FALSE(splitter.finish()) << "finish empties the splitter";
}

// For "cr_and_lf_in_different_chunks", "a\r" completes no line, "\nb" completes "a" without its
// CR, and finish() gives "b". The last case passes explicit lengths because its NUL byte would
// otherwise end the string.
INSTANTIATE_TEST_SUITE_P(
    Table, LineSplitting,
    ::testing::Values(SplitCase{"lf", {"a\nb\n"}, {"a", "b"}},
                      SplitCase{"crlf", {"a\r\nb\r\n"}, {"a", "b"}},
                      SplitCase{"only_one_cr_removed", {"a\r\r\n"}, {"a\r"}},
                      SplitCase{"cr_inside_a_line_kept", {"x\ry\n"}, {"x\ry"}},
                      SplitCase{"empty_lines", {"\n\r\n\n"}, {"", "", ""}},
                      SplitCase{"line_across_chunks", {"ab", "c", "d\n"}, {"abcd"}},
                      SplitCase{"cr_and_lf_in_different_chunks", {"a\r", "\nb"}, {"a", "b"}},
                      SplitCase{"lf_starts_a_chunk", {"a", "\n", "\nb"}, {"a", "", "b"}},
                      SplitCase{"many_lines_in_one_chunk_plus_partial", {"1\n2\n3"}, {"1", "2", "3"}},
                      SplitCase{"partial_last_line_keeps_its_cr", {"tail\r"}, {"tail\r"}},
                      SplitCase{"nothing", {}, {}},
                      SplitCase{"empty_chunks", {"", "a", "", "\n", ""}, {"a"}},
                      SplitCase{"bytes_kept_as_they_are", {std::string("\xff\x00z\n", 4)}, {std::string("\xff\x00z", 3)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineSplitter, FeedReturnsOnlyTheLinesItCompletes) {
    LineSplitter splitter;
    EXPECT_TRUE(splitter.feed("par").empty());
    EXPECT_EQ(splitter.feed("tial\nnext"), std::vector<std::string>{"partial"});
    EXPECT_EQ(splitter.finish(), "next");
}

TEST(LineSplitter, HandsOutOneLineAtATimeAndCountsWhatIsLeft) {
    LineSplitter splitter;
    splitter.append("one\r\ntw");
    EXPECT_TRUE(splitter.has_line());
    EXPECT_EQ(splitter.next_line(), "one");
    EXPECT_FALSE(splitter.has_line());
    EXPECT_EQ(splitter.next_line(), std::nullopt) << "an unfinished line waits for its line feed";
    // Just "tw" is left: the taken line no longer counts, nor does its CR LF.
    EXPECT_EQ(splitter.size(), 2u);
    // Many lines appended in small pieces, each taken as soon as it is complete.
    std::vector<std::string> lines;
    // append() is the if's init statement, so it runs for each byte before next_line() is asked.
    // The first "o" makes "two" but yields nothing until its line feed; "four" never gets one and
    // stays as 4 bytes.
    for (const char c : std::string("o\nthree\n\nfour"))
        if (splitter.append(std::string_view(&c, 1)); auto line = splitter.next_line()) lines.push_back(*line);
    EXPECT_EQ(lines, (std::vector<std::string>{"two", "three", ""}));
    EXPECT_EQ(splitter.size(), 4u);
    EXPECT_EQ(splitter.finish(), "four");
    EXPECT_EQ(splitter.size(), 0u);
}

}  // namespace
}  // namespace vantrel::process
