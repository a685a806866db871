// The report of an error that ends the program.
#include "main/error_report.h"

#include <gtest/gtest.h>

namespace tuiostrel {
namespace {

// A single cause has no number. From two on they are numbered from 0, starting with the one
// nearest the message.
TEST(ErrorReport, MessageThenItsCausesOneOrNumbered) {
    EXPECT_EQ(error_report(vantrel::Error("no screen")), "no screen");
    EXPECT_EQ(error_report(vantrel::Error("sign-on failed", vantrel::Error("connection refused"))),
              "sign-on failed\n\nCaused by:\n    connection refused");
    vantrel::Error three("outer", vantrel::Error("middle", vantrel::Error("inner")));
    EXPECT_EQ(error_report(three), "outer\n\nCaused by:\n    0: middle\n    1: inner");
}

// Further lines are indented by 4 spaces under a single cause and by 7 under a numbered one, where
// "0: " takes three more columns.
TEST(ErrorReport, FurtherLinesOfACauseLineUpWithItsText) {
    EXPECT_EQ(error_report(vantrel::Error("a", vantrel::Error("first\nsecond"))),
              "a\n\nCaused by:\n    first\n    second");
    vantrel::Error numbered("a", vantrel::Error("b\nb2", vantrel::Error("c")));
    EXPECT_EQ(error_report(numbered), "a\n\nCaused by:\n    0: b\n       b2\n    1: c");
}

}  // namespace
}  // namespace tuiostrel
