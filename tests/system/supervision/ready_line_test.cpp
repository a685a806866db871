// Which stdout lines make a child ready, and how chunks become lines.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "system/supervision/ready_line.h"

namespace vantrel::system {
namespace {

using namespace std::chrono_literals;

// The rule has to carry a timeout, but the tests here call the matcher and the scanner directly
// and none of them waits for it.
Readiness stdout_line(std::string marker) { return Readiness{Readiness::StdoutLine{std::move(marker), 1s}}; }
Readiness json_event(std::string marker) { return Readiness{Readiness::JsonEvent{std::move(marker), 1s}}; }

// `name` becomes the suffix of the generated test's name, so it must be unique in the table and
// use only letters, digits and underscores.
struct LineCase {
    const char* name;
    Readiness rule;
    std::string line;
    bool ready;
};

class ReadyLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(ReadyLine, MatchesOnlyTheMarker) {
    const auto& c = GetParam();
    EXPECT_EQ(is_ready_line(c.rule, c.line), c.ready) << c.line;
}

// A stdout rule compares the whole line exactly, so an empty marker matches an empty line. A JSON
// rule needs one complete object whose "event" is a string equal to the marker; an empty marker
// does not make an empty line match there. In the too-deep case the object and 130 arrays nest 131
// levels, and the event itself matches, so only the depth can refuse it. The byte 0xff occurs in
// no valid UTF-8 text, which spoils a line that would otherwise match.
INSTANTIATE_TEST_SUITE_P(
    Rules, ReadyLine,
    ::testing::Values(
        LineCase{"exact", stdout_line("ready"), "ready", true},
        LineCase{"trailing_space", stdout_line("ready"), "ready ", false},
        LineCase{"leading_space", stdout_line("ready"), " ready", false},
        LineCase{"capitals", stdout_line("ready"), "READY", false},
        LineCase{"prefix_only", stdout_line("ready"), "rea", false},
        LineCase{"empty_line_empty_marker", stdout_line(""), "", true},
        LineCase{"empty_line", stdout_line("ready"), "", false},
        LineCase{"json_object", json_event("ready"), R"({"event":"ready","websocket":["/ws"]})", true},
        LineCase{"json_spaces_around", json_event("ready"), R"(  { "event" : "ready" }  )", true},
        LineCase{"json_wrong_case", json_event("ready"), R"({"event":"Ready"})", false},
        LineCase{"json_array_member", json_event("ready"), R"({"event":["ready"]})", false},
        LineCase{"json_other_member", json_event("ready"), R"({"kind":"ready"})", false},
        LineCase{"json_array", json_event("ready"), R"(["ready"])", false},
        LineCase{"json_trailing_garbage", json_event("ready"), R"({"event":"ready"}x)", false},
        LineCase{"json_trailing_object", json_event("ready"), R"({"event":"ready"}{})", false},
        LineCase{"json_not_json", json_event("ready"), "ready", false},
        LineCase{"json_empty", json_event(""), "", false},
        LineCase{"json_too_deep", json_event("ready"),
                 R"({"event":"ready","x":)" + std::string(130, '[') + std::string(130, ']') + "}", false},
        LineCase{"json_invalid_utf8", json_event("ready"), "{\"event\":\"ready\",\"x\":\"\xff\"}", false},
        LineCase{"immediate_never", Readiness{}, "ready", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadyLineScanner, MarkerSplitOverTwoChunksIsReadyOnTheSecond) {
    ReadyLineScanner scanner(stdout_line("ready"));
    EXPECT_FALSE(scanner.feed("rea"));
    EXPECT_TRUE(scanner.feed("dy\n"));
}

TEST(ReadyLineScanner, JsonMarkerSplitAcrossChunksWithCrLf) {
    ReadyLineScanner scanner(json_event("ready"));
    EXPECT_FALSE(scanner.feed("{\"ev"));
    EXPECT_FALSE(scanner.feed("ent\":\"rea"));
    // The object is complete here, but a carriage return alone does not end a line; the verdict
    // waits for the line feed in the next chunk.
    EXPECT_FALSE(scanner.feed("dy\"}\r"));
    EXPECT_TRUE(scanner.feed("\n"));
}

TEST(ReadyLineScanner, DropsEveryTrailingCrAndLf) {
    // Each ending gets a new scanner, so nothing carries over from the one before. The failure
    // text gives the ending's length, 1 to 3, because the characters themselves would not show.
    for (const char* ending : {"\n", "\r\n", "\r\r\n"}) {
        ReadyLineScanner scanner(stdout_line("ready"));
        EXPECT_TRUE(scanner.feed(std::string("ready") + ending)) << "ending of " << std::string(ending).size();
    }
    // Only carriage returns at the end of a line are dropped. One in the middle stays part of the
    // text, so this line is not "ready".
    ReadyLineScanner inner_cr(stdout_line("ready"));
    EXPECT_FALSE(inner_cr.feed("re\rady\n"));
}

TEST(ReadyLineScanner, TestsEachLineOfAChunkAndIgnoresAnUnfinishedOne) {
    ReadyLineScanner scanner(stdout_line("ready"));
    // The match is the second of three pieces: the line before it does not hide it, and the
    // unfinished "rea" after it does not undo it.
    EXPECT_TRUE(scanner.feed("loading\nready\nrea"));

    ReadyLineScanner unfinished(stdout_line("ready"));
    EXPECT_FALSE(unfinished.feed("loading\nready"));
    EXPECT_FALSE(unfinished.feed("ready"));  // "readyready" so far, still no line feed
}

TEST(ReadyLineScanner, DiscardsLinesThatDidNotMatch) {
    // One scanner takes all three feeds. If a refused line stayed in its buffer, the last feed
    // would be tested as "not readyready" and fail.
    ReadyLineScanner scanner(stdout_line("ready"));
    EXPECT_FALSE(scanner.feed("not ready\n"));
    EXPECT_FALSE(scanner.feed("\n"));
    EXPECT_TRUE(scanner.feed("ready\n"));
}

}  // namespace
}  // namespace vantrel::system
