// tuiostrel's command line: what it accepts, and the status and texts of everything else.
#include "main/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace tuiostrel {
namespace {

// The words are taken by value so that the program name can go in front, where argv[0] belongs. It
// is a full path, yet the usage text expected below has the bare name. No null pointer follows the
// last word, so the count passed is the only mark of the end.
std::expected<CommandLine, CommandLineExit> parse(std::vector<const char*> words) {
    words.insert(words.begin(), "/usr/local/bin/tuiostrel");
    return parse_command_line(static_cast<int>(words.size()), words.data());
}

// The label becomes the last part of the test's name, so it must be unique within the suite and
// hold only letters, digits and underscores. The expected values are the URL, the debug switch and
// the insecure switch, in that order.
struct Accepted {
    const char* label;
    std::vector<const char*> words;
    CommandLine expected;
};

class AcceptedCommandLine : public ::testing::TestWithParam<Accepted> {};

TEST_P(AcceptedCommandLine, GivesTheUrlUnchangedAndTheSwitches) {
    auto parsed = parse(GetParam().words);
    // Has to stop the test on failure, because reading *parsed without a value is undefined
    // behaviour.
    ASSERT_TRUE(parsed) << parsed.error().err;
    EXPECT_EQ(*parsed, GetParam().expected);
}

// The Equals row shows that only the first = separates option and value: the later = signs and the
// space stay in the URL. AnythingIsText shows that the URL's form is not checked at this stage.
INSTANTIATE_TEST_SUITE_P(
    Cases, AcceptedCommandLine,
    ::testing::Values(Accepted{"Short", {"-u", "http://h/app/"}, {"http://h/app/", false, false}},
                    Accepted{"LongThenDebug", {"--url", "http://h", "--debug"}, {"http://h", true, false}},
                    Accepted{"DebugThenShort", {"-d", "-u", "http://h"}, {"http://h", true, false}},
                    Accepted{"Equals", {"--url=http://h?a=1&b= 2"}, {"http://h?a=1&b= 2", false, false}},
                    Accepted{"AnythingIsText", {"-u", "not a url"}, {"not a url", false, false}},
                    Accepted{"Insecure", {"--insecure", "-u", "https://h"}, {"https://h", false, true}}),
    [](const auto& info) { return std::string(info.param.label); });

struct Refused {
    const char* label;
    std::vector<const char*> words;
};

class RefusedCommandLine : public ::testing::TestWithParam<Refused> {};

// Standard output must stay empty, so that a caller reading it gets nothing from a refused command
// line.
TEST_P(RefusedCommandLine, EndsWithStatus2AndTheUsageOnStandardError) {
    auto parsed = parse(GetParam().words);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error().status, 2);
    EXPECT_EQ(parsed.error().out, "");
    EXPECT_TRUE(parsed.error().err.starts_with("error: ")) << parsed.error().err;
    EXPECT_NE(parsed.error().err.find("Usage: tuiostrel [OPTIONS] --url <URL>"), std::string::npos) << parsed.error().err;
}

// An option given twice is refused even when its short and long spellings are mixed, as in -u with
// --url. The debug switch takes no value, neither attached with = nor as the next word. The last
// row holds a byte that cannot occur in UTF-8.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedCommandLine,
                         ::testing::Values(Refused{"Nothing", {}},
                                         Refused{"DebugOnly", {"-d"}},
                                         Refused{"UrlWithoutOption", {"http://h"}},
                                         Refused{"UrlWithoutValue", {"-u"}},
                                         Refused{"PositionalAfterUrl", {"-u", "http://h", "extra"}},
                                         Refused{"UnknownOption", {"-u", "http://h", "--verbose"}},
                                         Refused{"DebugWithAttachedValue", {"-u", "http://h", "--debug=true"}},
                                         Refused{"DebugWithNextWord", {"-u", "http://h", "--debug", "true"}},
                                         Refused{"UrlTwice", {"-u", "http://a", "--url", "http://b"}},
                                         Refused{"DebugTwice", {"-u", "http://a", "-d", "--debug"}},
                                         Refused{"InvalidUtf8", {"-u", "http://h/\xff"}}),
                         [](const auto& info) { return std::string(info.param.label); });

// Help comes back through the error side of the result although its status is 0, because there is
// no command line to run with. It does not need the otherwise required URL.
TEST(CommandLineHelp, ListsEveryOptionOnStandardOutput) {
    for (const char* flag : {"-h", "--help"}) {
        auto parsed = parse({flag});
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.error().status, 0);
        EXPECT_EQ(parsed.error().err, "");
        const std::string& help = parsed.error().out;
        // Looks for fragments instead of the whole text, so spacing and order may change without
        // breaking the test.
        for (const char* text : {"Ostrel in the terminal", "Usage: tuiostrel [OPTIONS] --url <URL>", "-u,--url <URL>",
                                 "Url to source", "-d,--debug", "Enable debug mode", "-h,--help", "Print help",
                                 "-V,--version", "Print version", "--insecure"})
            EXPECT_NE(help.find(text), std::string::npos) << text << " is not in:\n" << help;
    }
}

// The whole output is compared, final newline included, so a new version number must be entered
// here too.
TEST(CommandLineVersion, IsTheNameAndNumber) {
    for (const char* flag : {"-V", "--version"}) {
        auto parsed = parse({flag});
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.error().status, 0);
        EXPECT_EQ(parsed.error().out, "tuiostrel 0.1.0\n");
    }
}

}  // namespace
}  // namespace tuiostrel
