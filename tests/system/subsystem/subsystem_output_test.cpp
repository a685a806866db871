/*
 * Checks the two steps that turn raw child output into display text. A splitter cuts chunks into
 * lines and hands each finished line to a callback, and subsystem_line_message picks the text to
 * show for one line. Both are tested without a process, the message as a table of input and
 * expected text.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "system/subsystem/subsystem_output.h"

namespace vantrel::system {
namespace {

struct OutputLineCase {
    std::string line;
    std::string message;
};

class LineMessage : public ::testing::TestWithParam<OutputLineCase> {};

TEST_P(LineMessage, IsWhatTheSplashShows) { EXPECT_EQ(subsystem_line_message(GetParam().line), GetParam().message); }

// The cases fix the order of choice. For "starting" a string "stage" comes first, then "message",
// then the event name. An "error" puts "error: " before its message, or shows just "error" when
// there is no string message.
INSTANTIATE_TEST_SUITE_P(
    Lines, LineMessage,
    ::testing::Values(
        // The control lines of tov-subsystem.
        OutputLineCase{R"({"event":"starting","subsystem":"tov"})", "starting"},
        OutputLineCase{R"({"event":"status","message":"loading configuration"})", "loading configuration"},
        OutputLineCase{R"({"event":"ready","subsystem":"tov","url":"http://127.0.0.1:4875"})", "ready"},
        OutputLineCase{R"({"event":"error","fatal":true,"message":"X"})", "error: X"},
        OutputLineCase{R"({"event":"stopping"})", "stopping"}, OutputLineCase{R"({"code":0,"event":"stopped"})", "stopped"},
        // "starting": a "stage" that is not a string does not fall back to "message".
        OutputLineCase{R"({"event":"starting","stage":5,"message":"m"})", "starting"},
        OutputLineCase{R"({"event":"starting","stage":"binding"})", "binding"},
        OutputLineCase{R"({"event":"starting","message":"m"})", "m"},
        OutputLineCase{R"({"event":"error"})", "error"}, OutputLineCase{R"({"event":"error","message":7})", "error"},
        OutputLineCase{R"({"event":"other","message":7})", "other"},
        // Anything that is not an object with a string "event" is the line itself.
        OutputLineCase{R"({"event":42,"message":"m"})", R"({"event":42,"message":"m"})"},
        OutputLineCase{R"({"Event":"ready"})", R"({"Event":"ready"})"}, OutputLineCase{"[1,2]", "[1,2]"},
        OutputLineCase{"{}", "{}"}, OutputLineCase{"plain text", "plain text"}, OutputLineCase{"", ""},
        OutputLineCase{R"({"event":"ready"} and more)", R"({"event":"ready"} and more)"},
        OutputLineCase{" \t{\"event\":\"ready\"} ", "ready"}));

// One splitter takes all chunks in turn, so an unfinished line carries over to the next chunk.
// Nothing flushes it at the end.
std::vector<std::string> split(const std::vector<std::string>& chunks) {
    SubsystemLineSplitter splitter;
    std::vector<std::string> lines;
    for (const auto& chunk : chunks) splitter.feed(chunk, [&](std::string line) { lines.push_back(std::move(line)); });
    return lines;
}

TEST(SubsystemLines, AreCutAtLineFeedsAcrossChunks) {
    // "b" is held back after the first chunk and joined with "c" from the second, giving "bc".
    EXPECT_EQ(split({"a\r\nb", "c\n"}), (std::vector<std::string>{"a", "bc"}));
    EXPECT_EQ(split({"\r\r\n"}), (std::vector<std::string>{""}));
    EXPECT_EQ(split({"one\ntwo\nthree\n"}), (std::vector<std::string>{"one", "two", "three"}));
    // Text without a line feed is not handed out.
    EXPECT_EQ(split({"done\n", "no line feed"}), (std::vector<std::string>{"done"}));
    // Each invalid byte becomes its own U+FFFD, written here as the bytes EF BF BD.
    EXPECT_EQ(split({"bad \xff\xfe byte\n"}), (std::vector<std::string>{"bad \xEF\xBF\xBD\xEF\xBF\xBD byte"}));
}

}  // namespace
}  // namespace vantrel::system
