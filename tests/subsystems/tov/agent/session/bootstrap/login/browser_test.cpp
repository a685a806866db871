// External logins: the addresses handed to the opener (built from the environment's template,
// with the provider and the callback encoded, and always an http or https URL without
// credentials), the opener's run, and the lookup of the client page of a session folder.
#include "subsystems/tov/agent/session/bootstrap/login/browser.h"

#include <optional>
#include <ostream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "runtime/blocking.h"
#include "runtime/runtime.h"
#include "subsystems/tov/agent/session_record.h"
#include "subsystems/tov/server/local_files_support.h"
#include "support/temp_dir.h"

namespace vantrel::tov {
namespace {

using namespace vantrel::tov::testing;

// The id holds only hex digits and hyphens, which percent-encoding leaves as they are, so it
// appears unchanged in the expected addresses, even inside an encoded callback.
constexpr std::string_view kUuid = "0b5e0f0e-8a9b-4c3d-9e8f-0123456789ab";
// One message covers every refused address, whether it came from the template or from the
// authorization URL, so the rows that end in a refusal share it.
constexpr std::string_view kRefused = "external login requires an HTTP or HTTPS address without embedded credentials";

// A row describes either a success (`address` set, `error` empty) or a failure (the reverse). The
// test branches on `error` alone, so an `address` given next to an error would not be looked at.
struct AddressCase {
    std::string name;
    std::optional<std::string> login_template;  // VANTREL_LOGIN_URL; none: unset
    std::string provider;
    std::optional<std::string> authorization_url;
    std::string address;  // empty: refused with `error`
    std::string error;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// AddressCase. Without it a failing row would be printed as raw bytes instead of its name.
void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.name; }

class LoginAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(LoginAddress, IsBuiltEncodedAndChecked) {
    const auto& c = GetParam();
    // The variable must be in place before the address is built, because the template is read from
    // the environment during that call.
    test_support::ScopedEnv env("VANTREL_LOGIN_URL", c.login_template);
    const auto address = external_login_address(c.provider, c.authorization_url, kUuid);
    if (c.error.empty()) {
        // The fatal form stops the test here on an error, since the next line dereferences the
        // result.
        ASSERT_TRUE(address) << address.error().chain();
        EXPECT_EQ(*address, c.address);
    } else {
        ASSERT_FALSE(address) << *address;
        EXPECT_EQ(address.error().message, c.error);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, LoginAddress,
    ::testing::Values(
        AddressCase{"template with both placeholders, repeated",
                    "https://login.example/A{callback}B{client_uuid}C{client_uuid}", "p", {},
                    "https://login.example/Avantrel%3A%2F%2Fauth%2Fp%3Fclient_uuid%3D0b5e0f0e-8a9b-4c3d-9e8f-"
                    "0123456789abB0b5e0f0e-8a9b-4c3d-9e8f-0123456789abC0b5e0f0e-8a9b-4c3d-9e8f-0123456789ab",
                    ""},
        AddressCase{"template without placeholders", "https://login.example/start", "okta", {},
                    "https://login.example/start", ""},
        AddressCase{"hostile provider stays inside the callback",
                    "https://login.example/?cb={callback}", "x?client_uuid=evil&y=#frag/../", {},
                    "https://login.example/?cb=vantrel%3A%2F%2Fauth%2Fx%253Fclient_uuid%253Devil%2526y%253D%2523"
                    "frag%252F..%252F%3Fclient_uuid%3D0b5e0f0e-8a9b-4c3d-9e8f-0123456789ab",
                    ""},
        AddressCase{"a placeholder in the provider is not expanded", "https://l.example/{callback}", "{client_uuid}", {},
                    "https://l.example/vantrel%3A%2F%2Fauth%2F%257Bclient_uuid%257D%3Fclient_uuid%3D0b5e0f0e-8a9b-4c3d-"
                    "9e8f-0123456789ab",
                    ""},
        AddressCase{"authorization URL used as it is", "https://unused.example/", "chatgpt",
                    "https://auth.example/authorize?state=s&code_challenge=c", "https://auth.example/authorize?state=s&code_challenge=c", ""},
        AddressCase{"chatgpt needs an authorization URL", "https://login.example/", "chatgpt", {}, "",
                    "missing authUrl for chatgpt login; the app-server should provide the browser authorize URL"},
        AddressCase{"no template", std::nullopt, "okta", {}, "", "missing VANTREL_LOGIN_URL for external login"},
        AddressCase{"template with credentials", "https://u:p@login.example/{callback}", "okta", {}, "", std::string(kRefused)},
        AddressCase{"template of another scheme", "file:///tmp/x?{callback}", "okta", {}, "", std::string(kRefused)},
        AddressCase{"template that becomes an option", "-x{callback}", "okta", {}, "", std::string(kRefused)},
        AddressCase{"authorization URL with a user", {}, "mcp", "https://user@auth.example/", "", std::string(kRefused)},
        AddressCase{"authorization URL of javascript", {}, "mcp", "javascript:alert(1)", "", std::string(kRefused)},
        AddressCase{"authorization URL that is no URL", {}, "mcp", "not a url", "", std::string(kRefused)},
        // The opener is handed the URL that was checked, as the browser reads it, not the text.
        AddressCase{"authorization URL in a foreign form", {}, "mcp", " HTTPS://ａｕｔｈ.Example:443/a/../b c",
                    "https://auth.example/b%20c", ""},
        AddressCase{"authorization URL at the local server", {}, "mcp",
                    "http://ｌｏｃａｌｈｏｓｔ.:4875/api/artifacts/x.html", "", std::string(kRefused)},
        AddressCase{"template at the local server", "http://127.0.0.1:4875/api/artifacts/{client_uuid}", "okta", {},
                    "", std::string(kRefused)}));

// Each value is encoded on its own before it joins the link. The slash in "a/b?c=d&e#f" becomes
// %2F, so the provider stays one path segment, and the "&" of "u&v" becomes %26, so it cannot
// begin another parameter.
TEST(LoginCallback, EncodesItsValues) {
    EXPECT_EQ(login_callback_address("okta", kUuid), "vantrel://auth/okta?client_uuid=" + std::string(kUuid));
    EXPECT_EQ(login_callback_address("a/b?c=d&e#f", "u&v"), "vantrel://auth/a%2Fb%3Fc%3Dd%26e%23f?client_uuid=u%26v");
}

// The kind of address counts before its place: an authorization URL at the top level beats a
// callback inside `result`. Within one kind, `result` beats the top level, so "r" wins over "a". A
// value that is not a string is passed over, and a `result` that is not an object leaves the top
// level to be searched.
TEST(LoginUrlsFromResult, PrefersAuthorizationOverCallback) {
    const auto url = [](const char* text) { return login_urls_from_result(json::Value::parse(text)); };
    EXPECT_EQ(url(R"({"result":{"callbackUrl":"c"},"authUrl":"a"})"), "a");
    EXPECT_EQ(url(R"({"result":{"callback_url":"c"}})"), "c");
    EXPECT_EQ(url(R"({"result":{"authUrl":5}})"), std::nullopt);
    EXPECT_EQ(url(R"({"result":{"auth_url":"r"},"authUrl":"a"})"), "r");
    EXPECT_EQ(url(R"({"result":"x","callbackUrl":"t"})"), "t");
}

// Runs the whole opening step against a fake opener that logs its targets, so a test can tell both
// what was opened and that nothing was.
class OpenExternalLogin : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_FAKE_OPENER();
        rt::set_blocking_executor(runtime_.blocking_executor());
    }
    // The executor belongs to `runtime_`, so it is unset here, before the members are destroyed.
    void TearDown() override { rt::set_blocking_executor({}); }

    // Blocks the test thread until the coroutine has ended, so the opener's log can be read right
    // after. With no `client`, the client is looked up in `dirs_` by the session folder.
    ErrorOr<void> open(std::string provider, std::optional<std::string> url, std::optional<std::string> client) {
        return runtime_.block_on(open_external_login(dirs_, std::move(provider), folder_, std::move(url), std::move(client)));
    }

    // Outlives the runtime and its tasks.
    AgentSessionDirs dirs_;
    rt::Runtime runtime_{2};
    // Declared before the opener and the folder, whose initializers build their paths from it.
    // Being destroyed after them, it also keeps the log's folder in place while the opener exists.
    vantrel::testing::TempDir temp_{"tov-login-open"};
    FakeOpener opener_{temp_ / "opened.log"};
    std::filesystem::path folder_ = temp_ / "ai" / "host";
    test_support::ScopedEnv template_{"VANTREL_LOGIN_URL", "https://login.example/?cb={callback}"};
};

TEST_F(OpenExternalLogin, OpensTheAddressOfTheSessionsClient) {
    const std::string client = "11111111-2222-4333-8444-555555555555";
    // This entry is the only source of the client id here, as the call passes none.
    dirs_.set(client, folder_);
    const auto opened = open("okta", std::nullopt, std::nullopt);
    dirs_.remove(client);
    ASSERT_TRUE(opened) << opened.error().chain();
    EXPECT_THAT(opener_.targets(),
                ::testing::ElementsAre("https://login.example/?cb=vantrel%3A%2F%2Fauth%2Fokta%3Fclient_uuid%3D" + client));
}

// The authorization URL has no callback to fill in, yet a client is still required: none is passed
// and none is registered for the folder, so the call fails before the opener runs.
TEST_F(OpenExternalLogin, FailsWithoutAClientEvenWithAnAuthorizationUrl) {
    const auto opened = open("mcp", "https://auth.example/", std::nullopt);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().message, kNoClientUuid);
    EXPECT_THAT(opener_.targets(), ::testing::IsEmpty());
}

// A client is passed, so the missing authorization URL is the only reason left to fail, although
// the fixture's template is set.
TEST_F(OpenExternalLogin, ChatgptWithoutAnAuthorizationUrlRunsNoOpener) {
    const auto opened = open("chatgpt", std::nullopt, std::string(kUuid));
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().message,
              "missing authUrl for chatgpt login; the app-server should provide the browser authorize URL");
    EXPECT_THAT(opener_.targets(), ::testing::IsEmpty());
}

TEST_F(OpenExternalLogin, AFailingOpenerIsReportedWithoutTheAddress) {
    // Makes the fake opener end with status 3, the number looked for in the message below.
    test_support::ScopedEnv failing("FAKE_OPENER_EXIT", "3");
    const auto opened = open("mcp", "https://auth.example/authorize?state=secret-state", std::string(kUuid));
    ASSERT_FALSE(opened);
    EXPECT_THAT(opened.error().message, ::testing::StartsWith("failed to open browser for external login: Launcher "));
    EXPECT_THAT(opened.error().message, ::testing::HasSubstr("exit status: 3"));
    // The state value stands for the whole address. The full chain is searched, not just the outer
    // message, so that an address carried by an inner cause would be noticed too.
    EXPECT_THAT(opened.error().chain(), ::testing::Not(::testing::HasSubstr("secret-state")));
}

}  // namespace
}  // namespace vantrel::tov
