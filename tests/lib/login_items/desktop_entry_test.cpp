// The autostart entry's text: the quoting of the Exec= argument, the string escapes, and the
// login item's name taken from the executable's path.
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "lib/login_items/desktop_entry.h"
#include "lib/login_items/login_item_name.h"

namespace vantrel::login_items {
namespace {

// One argument and its final form after both steps, quoting and string escaping.
struct ExecCase {
    std::string argument;
    std::string exec_value;  // as it stands after "Exec=" in the file
};

// GoogleTest finds this by the type's namespace and prints the argument in failure messages, so it
// has to stay beside ExecCase.
void PrintTo(const ExecCase& c, std::ostream* os) { *os << c.argument; }

class ExecQuoting : public ::testing::TestWithParam<ExecCase> {};

// The order of the two steps matters: quoting works on the raw argument, and escaping then covers
// the backslashes that quoting added. One backslash in a path becomes two after quoting and four
// after escaping.
TEST_P(ExecQuoting, FollowsTheDesktopEntryRules) {
    EXPECT_EQ(escape_desktop_string(quote_exec_argument(GetParam().argument)), GetParam().exec_value);
}

// Characters such as an apostrophe, a semicolon or a space cause quoting but get no backslash. A
// percent sign is doubled and does not by itself cause quotes. An empty argument becomes a pair of
// quotes, so that it does not vanish.
INSTANTIATE_TEST_SUITE_P(
    Arguments, ExecQuoting,
    ::testing::Values(ExecCase{"/usr/bin/vantrel", "/usr/bin/vantrel"},
                    ExecCase{"/opt/My Apps/vantrel", R"("/opt/My Apps/vantrel")"},
                    // Inside quotes '"', '`', '$' and '\' take a backslash; the string escapes
                    // then double every backslash.
                    ExecCase{R"(/opt/say "hi"/vantrel)", R"("/opt/say \\"hi\\"/vantrel")"},
                    ExecCase{"/opt/$HOME/vantrel", R"("/opt/\\$HOME/vantrel")"},
                    ExecCase{"/opt/`id`/vantrel", R"("/opt/\\`id\\`/vantrel")"},
                    ExecCase{R"(/opt/back\slash/vantrel)", R"("/opt/back\\\\slash/vantrel")"},
                    ExecCase{"/opt/it's/vantrel", R"("/opt/it's/vantrel")"},
                    ExecCase{"/opt/a;b|c&d/vantrel", R"("/opt/a;b|c&d/vantrel")"},
                    // A field code can never be read into the path, quoted or not.
                    ExecCase{"/opt/100%u/vantrel", "/opt/100%%u/vantrel"},
                    ExecCase{"/opt/50% off/vantrel", R"("/opt/50%% off/vantrel")"},
                    ExecCase{"/opt/new\nline/vantrel", R"("/opt/new\nline/vantrel")"},
                    ExecCase{"/opt/tab\there/vantrel", R"("/opt/tab\there/vantrel")"},
                    ExecCase{"", R"("")"}));

// Compares the whole text, so the order of the keys and the final line break are fixed too.
TEST(AutostartDesktopEntry, StartsTheExecutableAtLogIn) {
    EXPECT_EQ(autostart_desktop_entry("vantrel", "/opt/Vantrel Apps/bin/vantrel"),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Version=1.5\n"
              "Name=vantrel\n"
              "Exec=\"/opt/Vantrel Apps/bin/vantrel\"\n"
              "Terminal=false\n"
              "X-GNOME-Autostart-enabled=true\n");
}

// A raw line break would end the value early and turn the rest into a line of its own. It must
// appear as a backslash and an "n", followed by the real end of the line.
TEST(AutostartDesktopEntry, KeepsANameWithALineBreakOnOneLine) {
    const std::string entry = autostart_desktop_entry("two\nlines", "/bin/two\nlines");
    EXPECT_NE(entry.find("Name=two\\nlines\n"), std::string::npos);
    EXPECT_NE(entry.find("Exec=\"/bin/two\\nlines\"\n"), std::string::npos);
}

struct NameCase {
    std::string path;
    std::string name;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.path; }

class LoginItemName : public ::testing::TestWithParam<NameCase> {};

TEST_P(LoginItemName, IsTheLastComponentWithoutAFinalDotApp) { EXPECT_EQ(login_item_name(GetParam().path), GetParam().name); }

// Only an ending of exactly ".app" on the last component is dropped: a ".app" folder further up
// has no effect, and ".application" stays whole.
INSTANTIATE_TEST_SUITE_P(Paths, LoginItemName,
                         ::testing::Values(NameCase{"/usr/bin/vantrel", "vantrel"},
                                         NameCase{"/opt/Vantrel.app/Contents/MacOS/vantrel", "vantrel"},
                                         NameCase{"/opt/Vantrel.app", "Vantrel"},
                                         NameCase{"/opt/vantrel.application", "vantrel.application"},
                                         NameCase{"vantrel", "vantrel"}));

}  // namespace
}  // namespace vantrel::login_items
