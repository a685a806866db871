/*
 * Compares whole pages before and after inject_view_theme, which does two things to a page: it
 * puts the id in front of root-relative src and href values, and it inserts the theme snippet at
 * one place. Because complete strings are compared, a row also fails when anything else in the
 * page changes. Input that is not valid UTF-8 comes back untouched by both steps.
 */
#include "packages/application/protocol/view_theme.h"

#include <gtest/gtest.h>

namespace vantrel::packages {
namespace {

// Held as a string so that the expected pages can be joined with +.
const std::string theme(view_theme_snippet);

struct ThemeCase {
    const char* name;
    std::string page;
    std::string expected;
};

class InjectViewTheme : public ::testing::TestWithParam<ThemeCase> {};

TEST_P(InjectViewTheme, RewritesRootRelativeValuesAndPlacesTheTheme) {
    // The id is "A" in all rows, so "/main.js" is expected as "/A/main.js".
    EXPECT_EQ(inject_view_theme(GetParam().page, "A"), GetParam().expected);
}

// The rewriting matches text rather than parsed markup: data-src and assignments inside a script
// change too, while unquoted values and those with blanks around "=" stay. Values starting with
// "//" or "/sdk/" are left alone. Rewriting a page twice would add the id twice, as "/A/main.js"
// becoming "/A/A/main.js" shows. The theme goes before the first closing head; failing that, after
// the opening head tag, then after a leading doctype, and otherwise at the very start.
INSTANTIATE_TEST_SUITE_P(
    Pages, InjectViewTheme,
    ::testing::Values(
        ThemeCase{"root_relative_values_get_the_id",
                  R"(<script src="/main.js"></script><link href='/s.css'><img src='/i.png'><a href="/p">)",
                  theme + R"(<script src="/A/main.js"></script><link href='/A/s.css'><img src='/A/i.png'><a href="/A/p">)"},
        ThemeCase{"other_values_stay", R"(<a href="//cdn.example/x"><script src="/sdk/theme.js"></script><img src="i.png">)"
                                       R"(<a href="https://example.com/"><a href="">)",
                  theme + R"(<a href="//cdn.example/x"><script src="/sdk/theme.js"></script><img src="i.png">)"
                          R"(<a href="https://example.com/"><a href="">)"},
        ThemeCase{"a_value_with_the_id_gets_it_again", R"(<script src="/A/main.js"></script>)",
                  theme + R"(<script src="/A/A/main.js"></script>)"},
        ThemeCase{"longer_attribute_names_and_script_text_match_too",
                  R"(<img data-src="/lazy.png"><script>el.src="/x.js"; el.href='/y'</script>)",
                  theme + R"(<img data-src="/A/lazy.png"><script>el.src="/A/x.js"; el.href='/A/y'</script>)"},
        ThemeCase{"unquoted_and_spaced_values_stay", R"(<img src=/a.png><img src = "/b.png">)",
                  theme + R"(<img src=/a.png><img src = "/b.png">)"},
        ThemeCase{"before_the_first_closing_head", "<html><head><title>t</title></head><body></head></body>",
                  "<html><head><title>t</title>" + theme + "</head><body></head></body>"},
        ThemeCase{"closing_head_in_capitals", "<HTML><HEAD></HEAD><BODY>", "<HTML><HEAD>" + theme + "</HEAD><BODY>"},
        ThemeCase{"no_head_after_the_doctype", "<!DOCTYPE html><p>x</p>", "<!DOCTYPE html>" + theme + "<p>x</p>"},
        ThemeCase{"doctype_after_mark_and_blanks", "\xEF\xBB\xBF \n<!doctype html>\n<p>x</p>",
                  "\xEF\xBB\xBF \n<!doctype html>" + theme + "\n<p>x</p>"},
        ThemeCase{"unclosed_head_after_its_opening_tag", "<!DOCTYPE html><html><Head lang=\"en\"><title>t</title>",
                  "<!DOCTYPE html><html><Head lang=\"en\">" + theme + "<title>t</title>"},
        ThemeCase{"unclosed_head_without_doctype", "<head><meta charset=utf-8>", "<head>" + theme + "<meta charset=utf-8>"},
        ThemeCase{"header_is_no_head", "<header>h</header><p>x</p>", theme + "<header>h</header><p>x</p>"},
        ThemeCase{"doctype_not_at_the_start", "<p>x</p><!DOCTYPE html>", theme + "<p>x</p><!DOCTYPE html>"},
        ThemeCase{"neither_at_the_very_beginning", "<p>hi</p>", theme + "<p>hi</p>"},
        ThemeCase{"empty_page", "", theme},
        ThemeCase{"not_utf8_unchanged", "<p>\xE9t\xE9</p><script src=\"/main.js\"></script></head>",
                  "<p>\xE9t\xE9</p><script src=\"/main.js\"></script></head>"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantrel::packages
