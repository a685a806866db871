// What a link does: the main window comes forward for every link, admitted links launch the
// client once, refused links launch nothing; notifications are taken whole or not at all.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/url/absolute_url.h"
#include "deep_link/deep_link_handler.h"
#include "deep_link/launch_admission.h"
#include "deep_link/main_window.h"

namespace vantrel::deep_link {
namespace {

// Stands in for the real actions and keeps what they were given. The counts and lists add up over
// several links, so one recorder can show that a later link added nothing.
struct Recorder {
    int focused = 0;
    std::vector<PlatformClientLaunch> launches;
    std::vector<std::string> tov_lines;
    // The functions hold `this`, so the recorder must stay in place and outlive the actions made
    // from it.
    DeepLinkActions actions() {
        return {[this] { ++focused; }, [this](PlatformClientLaunch launch) { launches.push_back(std::move(launch)); },
                [this](std::string line) { tov_lines.push_back(std::move(line)); }};
    }
};

// No `launch` means that the link must start nothing, whether it was ignored, could not be read or
// was refused.
struct HandleCase {
    std::string name;
    std::string url;
    std::optional<PlatformClientLaunch> launch;
};

// The URL is printed beside the name, so a failure shows the link itself.
void PrintTo(const HandleCase& c, std::ostream* os) { *os << c.name << ": " << c.url; }

class HandleDeepLink : public ::testing::TestWithParam<HandleCase> {};

TEST_P(HandleDeepLink, FocusesTheMainWindowThenLaunchesOnlyWebServers) {
    Recorder recorder;
    handle_deep_link(GetParam().url, recorder.actions());
    // Expected for each row, also where the link is refused: focusing does not depend on what the
    // link holds.
    EXPECT_EQ(recorder.focused, 1);
    if (GetParam().launch) {
        // Stops the test before the element is read if there was no launch, and also catches a
        // second one.
        ASSERT_EQ(recorder.launches.size(), 1U);
        EXPECT_EQ(recorder.launches[0].server, GetParam().launch->server);
        EXPECT_EQ(recorder.launches[0].title, GetParam().launch->title);
    } else {
        EXPECT_TRUE(recorder.launches.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Links, HandleDeepLink,
    ::testing::Values(
        // The server goes to the client in the one form that it loads.
        HandleCase{"https_server", "vantrel://https://x.test/app$App", PlatformClientLaunch{"https://x.test/app", "App"}},
        HandleCase{"http_server_with_port", "vantrel:http://127.0.0.1:8080", PlatformClientLaunch{
                                                                              "http://127.0.0.1:8080/",
                                                                              "http://127.0.0.1:8080"}},
        HandleCase{"scheme_case_ignored_in_server", "vantrel://HTTPS://X.test$T", PlatformClientLaunch{"https://x.test/",
                                                                                                      "T"}},
        HandleCase{"international_server", "vantrel://https://ｘ.test$T", PlatformClientLaunch{"https://x.test/", "T"}},
        HandleCase{"server_after_extra_slashes", "vantrel://https:///path", PlatformClientLaunch{"https://path/",
                                                                                                "https:///path"}},
        HandleCase{"ignored_link_still_focuses", "vantrel://", std::nullopt},
        HandleCase{"auth_route", "vantrel://auth/done", std::nullopt},
        HandleCase{"other_scheme", "mailto:x@y.test", std::nullopt},
        // Parsed, but refused: not a web server, or a value that reads as an option.
        HandleCase{"not_a_url", "vantrel://authx", std::nullopt},
        HandleCase{"option_as_server", "vantrel://-s", std::nullopt},
        HandleCase{"option_as_title", "vantrel://https://x.test$--help", std::nullopt},
        HandleCase{"file_server", "vantrel://file:///etc/passwd", std::nullopt},
        HandleCase{"javascript_server", "vantrel://javascript:alert(1)", std::nullopt},
        HandleCase{"server_without_host", "vantrel://https://", std::nullopt},
        HandleCase{"server_unmappable", "vantrel://https://x\u200D.test", std::nullopt},
        HandleCase{"server_with_space", "vantrel://https://x .test", std::nullopt}));

TEST(ClientLaunchCheck, NamesWhatItRefuses) {
    // A fragment in the server is no reason to refuse.
    EXPECT_TRUE(check_client_launch({"https://x.test/#top", "Title"}));
    // The title is checked like the server, since the client would read either one as an option if
    // it began with '-'. The message quotes the refused value.
    const auto option = check_client_launch({"https://x.test", "-m"});
    ASSERT_FALSE(option);
    EXPECT_EQ(option.error().message, "refusing a client argument that starts with '-': -m");
    // This is a well-formed URL, so it is refused for its scheme alone.
    const auto scheme = check_client_launch({"ftp://x.test", "T"});
    ASSERT_FALSE(scheme);
    EXPECT_EQ(scheme.error().message, "refusing a client server that is not an http or https URL: ftp://x.test");
}

// The payload is the raw JSON text of the event. `focused` is the number of links handled, because
// each handled link brings the window forward once.
struct EventCase {
    std::string name;
    std::string payload;
    int focused;
    std::vector<std::string> servers;  // of the launches, in order
};

void PrintTo(const EventCase& c, std::ostream* os) { *os << c.name; }

class DeepLinkEvent : public ::testing::TestWithParam<EventCase> {};

TEST_P(DeepLinkEvent, HandlesEveryUrlInOrderOrNone) {
    Recorder recorder;
    on_deep_link_event(GetParam().payload, recorder.actions());
    EXPECT_EQ(recorder.focused, GetParam().focused);
    // Only the servers are compared; the order of the list shows that the links were handled in
    // the order of the array.
    std::vector<std::string> servers;
    for (const auto& launch : recorder.launches) servers.push_back(launch.server);
    EXPECT_EQ(servers, GetParam().servers);
}

INSTANTIATE_TEST_SUITE_P(
    Payloads, DeepLinkEvent,
    ::testing::Values(
        EventCase{"two_urls", R"(["vantrel://https://a.test","vantrel://https://b.test$B"])", 2,
                  {"https://a.test/", "https://b.test/"}},
        EventCase{"ignored_urls_still_focus", R"(["vantrel://auth/x","vantrel:"])", 2, {}},
        EventCase{"json_white_space_around", " \n\t[\"vantrel://https://a.test\"]\r\n", 1, {"https://a.test/"}},
        EventCase{"scheme_serialised_in_lower_case", R"(["VANTREL://https://a.test"])", 1, {"https://a.test/"}},
        EventCase{"empty_array", "[]", 0, {}},
        EventCase{"one_invalid_url_among_valid", R"(["vantrel://https://a.test","not a url"])", 0, {}},
        EventCase{"element_not_a_string", R"(["vantrel://https://a.test",5])", 0, {}},
        EventCase{"not_an_array", R"({"url":"vantrel://https://a.test"})", 0, {}},
        EventCase{"characters_after_the_array", R"(["vantrel://https://a.test"] x)", 0, {}},
        EventCase{"empty_text", "", 0, {}},
        EventCase{"forbidden_host_character", R"(["vantrel://a b/x"])", 0, {}}));

// No `serialised` means that the text is not an absolute URL.
struct UrlCase {
    std::string text;
    std::optional<std::string> serialised;
};

void PrintTo(const UrlCase& c, std::ostream* os) { *os << c.text; }

class AbsoluteUrl : public ::testing::TestWithParam<UrlCase> {};

TEST_P(AbsoluteUrl, IsSerialisedAsTheUrlStandardWritesIt) {
    // Both sides are optional, so this one comparison covers the refused texts as well as the
    // serialised ones.
    EXPECT_EQ(url::serialize_absolute_url(GetParam().text), GetParam().serialised);
}

// Outer white space goes, and so do tabs and line breaks inside. A space becomes %20 in a path,
// query or fragment but stays in an opaque path such as "vantrel:opaque path". The host of an
// https URL is put in lower case, the user name and path are not. The refusals at the end are a
// port above 65535, a port with a letter, https without a host, a scheme that begins with a digit,
// and texts without a scheme.
INSTANTIATE_TEST_SUITE_P(
    Texts, AbsoluteUrl,
    ::testing::Values(UrlCase{"vantrel://https://a.test", "vantrel://https://a.test"},
                    UrlCase{"VanTrel:abc", "vantrel:abc"},
                    UrlCase{"  vantrel://x\t/y\n ", "vantrel://x/y"},
                    UrlCase{"vantrel://https://a.test$My App", "vantrel://https://a.test$My%20App"},
                    UrlCase{"vantrel:opaque path", "vantrel:opaque path"},
                    UrlCase{"vantrel://h/\xc3\xa9t\xc3\xa9", "vantrel://h/%C3%A9t%C3%A9"},
                    UrlCase{"vantrel://h/p?q=a b#f g", "vantrel://h/p?q=a%20b#f%20g"},
                    UrlCase{"https://Example.COM", "https://example.com/"},
                    UrlCase{"https://User@Example.COM/P", "https://User@example.com/P"},
                    UrlCase{"vantrel://h:99999/", std::nullopt},
                    UrlCase{"vantrel://h:8x/", std::nullopt},
                    UrlCase{"https:", std::nullopt},
                    UrlCase{"1abc:x", std::nullopt},
                    UrlCase{"no scheme", std::nullopt},
                    UrlCase{"", std::nullopt}));

// A window that notes each call and fails on request. Its set_focus() cannot fail, since it is the
// last step.
class RecordingWindow final : public MainWindow {
public:
    ErrorOr<void> show() override { return record("show", fail_show); }
    ErrorOr<void> unminimize() override { return record("unminimize", fail_unminimize); }
    ErrorOr<void> set_focus() override { return record("set_focus", false); }

    std::vector<std::string> calls;
    bool fail_show = false;
    bool fail_unminimize = false;

private:
    // The call is noted before it fails, so a refused call still appears in `calls`. The tests can
    // then tell a step that failed from one that was never tried.
    ErrorOr<void> record(const char* call, bool fail) {
        calls.emplace_back(call);
        if (fail) return make_error(std::string(call) + " refused");
        return {};
    }
};

TEST(FocusMainWindow, ShowsUnminimisesAndFocusesInOrder) {
    RecordingWindow window;
    focus_main_window(&window);
    // The order is part of the check: the comparison fails if the same three calls come in another
    // order.
    EXPECT_EQ(window.calls, (std::vector<std::string>{"show", "unminimize", "set_focus"}));
}

TEST(FocusMainWindow, ARefusedShowSkipsTheRestAndOtherFailuresAreDropped) {
    RecordingWindow refused;
    refused.fail_show = true;
    focus_main_window(&refused);
    // A window that cannot be shown is left alone: neither of the later steps is tried.
    EXPECT_EQ(refused.calls, std::vector<std::string>{"show"});

    RecordingWindow minimised;
    // Only a failed show stops the sequence; after a failed unminimize the focus is still set.
    minimised.fail_unminimize = true;
    focus_main_window(&minimised);
    EXPECT_EQ(minimised.calls, (std::vector<std::string>{"show", "unminimize", "set_focus"}));

    focus_main_window(nullptr);  // no main window: nothing happens
}

TEST(HandleDeepLink, HandsALoginCallbackToTovAndLaunchesNothing) {
    Recorder recorder;
    handle_deep_link("vantrel://auth/okta?client_uuid=u&code=1", recorder.actions());
    EXPECT_EQ(recorder.focused, 1);
    EXPECT_TRUE(recorder.launches.empty());
    ASSERT_EQ(recorder.tov_lines.size(), 1u);
    // The line break stands in a literal of its own because a raw string would hold a backslash
    // and an "n" instead.
    EXPECT_EQ(recorder.tov_lines[0], R"({"event":"login","url":"vantrel://auth/okta?client_uuid=u&code=1"})" "\n");

    // The same recorder is used again, so a count that stays at 1 shows that "authx", without the
    // slash after "auth", is no login callback.
    handle_deep_link("vantrel://authx", recorder.actions());
    EXPECT_EQ(recorder.tov_lines.size(), 1u);
}

}  // namespace
}  // namespace vantrel::deep_link
