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

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class LineSplitting : public ::testing::TestWithParam<SplitCase> {};

TEST_P(LineSplitting, CutsTheStreamIntoLines) {
    LineSplitter splitter;
    std::vector<std::string> lines;
    for (const auto& chunk : GetParam().chunks)
        for (auto& line : splitter.feed(chunk)) lines.push_back(std::move(line));
    if (auto last = splitter.finish()) lines.push_back(std::move(*last));
    EXPECT_EQ(lines, GetParam().lines);
    EXPECT_FALSE(splitter.finish()) << "finish empties the splitter";
}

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

}  // namespace
}  // namespace vantrel::process
