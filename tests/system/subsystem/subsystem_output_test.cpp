#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "system/subsystem/subsystem_output.h"

namespace vantrel::system {
namespace {

struct LineCase {
    std::string line;
    std::string message;
};

class LineMessage : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineMessage, IsWhatTheSplashShows) { EXPECT_EQ(subsystem_line_message(GetParam().line), GetParam().message); }

INSTANTIATE_TEST_SUITE_P(
    Lines, LineMessage,
    ::testing::Values(
        // The control lines of tov-subsystem.
        LineCase{R"({"event":"starting","subsystem":"tov"})", "starting"},
        LineCase{R"({"event":"status","message":"loading configuration"})", "loading configuration"},
        LineCase{R"({"event":"ready","subsystem":"tov","url":"http://127.0.0.1:4875"})", "ready"},
        LineCase{R"({"event":"error","fatal":true,"message":"X"})", "error: X"},
        LineCase{R"({"event":"stopping"})", "stopping"}, LineCase{R"({"code":0,"event":"stopped"})", "stopped"},
        // "starting": a "stage" that is not a string does not fall back to "message".
        LineCase{R"({"event":"starting","stage":5,"message":"m"})", "starting"},
        LineCase{R"({"event":"starting","stage":"binding"})", "binding"},
        LineCase{R"({"event":"starting","message":"m"})", "m"},
        LineCase{R"({"event":"error"})", "error"}, LineCase{R"({"event":"error","message":7})", "error"},
        LineCase{R"({"event":"other","message":7})", "other"},
        // Anything that is not an object with a string "event" is the line itself.
        LineCase{R"({"event":42,"message":"m"})", R"({"event":42,"message":"m"})"},
        LineCase{R"({"Event":"ready"})", R"({"Event":"ready"})"}, LineCase{"[1,2]", "[1,2]"},
        LineCase{"{}", "{}"}, LineCase{"plain text", "plain text"}, LineCase{"", ""},
        LineCase{R"({"event":"ready"} and more)", R"({"event":"ready"} and more)"},
        LineCase{" \t{\"event\":\"ready\"} ", "ready"}));

std::vector<std::string> split(const std::vector<std::string>& chunks) {
    SubsystemLineSplitter splitter;
    std::vector<std::string> lines;
    for (const auto& chunk : chunks) splitter.feed(chunk, [&](std::string line) { lines.push_back(std::move(line)); });
    return lines;
}

TEST(SubsystemLines, AreCutAtLineFeedsAcrossChunks) {
    EXPECT_EQ(split({"a\r\nb", "c\n"}), (std::vector<std::string>{"a", "bc"}));
    EXPECT_EQ(split({"\r\r\n"}), (std::vector<std::string>{""}));
    EXPECT_EQ(split({"one\ntwo\nthree\n"}), (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(split({"done\n", "no line feed"}), (std::vector<std::string>{"done"}));
    EXPECT_EQ(split({"bad \xff\xfe byte\n"}), (std::vector<std::string>{"bad \xEF\xBF\xBD\xEF\xBF\xBD byte"}));
}

}  // namespace
}  // namespace vantrel::system
