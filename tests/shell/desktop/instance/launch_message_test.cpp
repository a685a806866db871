/*
 * Checks the text form in which one launch, its arguments and working folder, is handed on: a
 * single line of JSON ended by a line feed. Encoding and decoding must give the same launch back,
 * and a line of any other shape is refused.
 */
#include "shell/desktop/instance/launch_message.h"

#include <string>

#include <gtest/gtest.h>

namespace vantrel::shell::desktop {
namespace {

TEST(LaunchMessage, IsOneLineThatDecodesToTheSameLaunch) {
    const InstanceLaunch launch{{"vantrel", "vantrel://c2VydmVy", "two\nlines", "quote \" and \\", "ünïcödé", ""},
                                "/home/user/some folder"};
    const auto line = encode_launch(launch);
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.back(), '\n');
    EXPECT_EQ(line.find('\n'), line.size() - 1) << "an argument's line feed must not end the message";
    // The decoder takes the line without its ending, so the line feed is cut off first.
    auto decoded = decode_launch(std::string_view(line).substr(0, line.size() - 1));
    ASSERT_TRUE(decoded) << decoded.error().message;
    EXPECT_EQ(*decoded, launch);
}

TEST(LaunchMessage, BytesThatAreNotUtf8StillMakeAMessage) {
    const InstanceLaunch launch{{"vantrel", std::string("bad \xff byte")}, "/"};
    const auto line = encode_launch(launch);
    auto decoded = decode_launch(std::string_view(line).substr(0, line.size() - 1));
    ASSERT_TRUE(decoded);
    // The byte 0xFF never occurs in UTF-8. It arrives as U+FFFD, three bytes long, so such an
    // argument is changed but the launch is not lost.
    EXPECT_EQ(decoded->args.at(1), "bad \xEF\xBF\xBD byte");
}

TEST(LaunchMessage, RefusesMalformedLines) {
    // Covers no JSON, the wrong outer type, a missing or mistyped member, and text after a
    // complete object. One number among the arguments refuses the whole line.
    const char* lines[] = {
        "",
        "not json",
        "[]",
        R"({"cwd":"/"})",
        R"({"args":["a"]})",
        R"({"args":"a","cwd":"/"})",
        R"({"args":["a",1],"cwd":"/"})",
        R"({"args":[],"cwd":null})",
        R"({"args":[],"cwd":"/"} trailing)",
    };
    for (const char* line : lines) EXPECT_FALSE(decode_launch(line)) << line;
}

}  // namespace
}  // namespace vantrel::shell::desktop
