// The login state files of a session's agent home: what they read as when missing, blank or
// filled, how they are written (secret: folder 0700, files 0600, exact bytes), and the page's
// login requests answered from them.
#include "subsystems/tov/agent/session/bootstrap/login/login_state.h"

#include <sys/stat.h>

#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "subsystems/tov/agent/agent_registry.h"
#include "subsystems/tov/agent/session/bootstrap/login/api_key.h"
#include "subsystems/tov/agent/session/bootstrap/login/login_bridge.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"

namespace vantrel::tov {
namespace {

namespace fs = std::filesystem;

// Masks off the file type bits, so the result compares directly with octal permissions. A failed
// stat gives 0xFFFF, which has bits outside 07777 and so can equal no real mode: a missing file
// fails a mode check instead of passing it by chance.
unsigned file_mode_of(const fs::path& p) {
    struct stat info {};
    return ::stat(p.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0xFFFF;
}

// googletest builds a new fixture for each test, so the files that one test seeds or writes
// through these helpers are not the starting state of the next.
class LoginState : public ::testing::Test {
protected:
    // The session folder does not exist yet: the first write makes it.
    fs::path session() const { return temp_ / "ai" / "host"; }
    // Seeds a file without going through the login writers, so a test can set up text they would
    // not produce, such as blanks around a selector. The folder is spelled out here while
    // text_of() asks login_state_path(), so a file seeded here and then read there also checks
    // that both mean the same place.
    void put(std::string_view name, std::string_view text) const {
        temp_.write(fs::path("ai") / "host" / ".codex" / name, text);
    }
    // Gives the stored text as it is, without the trimming of the readers, which is what lets a
    // test tell the exact bytes written from the value read back.
    std::string text_of(std::string_view name) const {
        return test_support::read_file(login_state_path(session(), name));
    }
    vantrel::testing::TempDir temp_{"tov-login"};
    AgentRegistry registry_;
};

// One row seeds up to three files and lists what the three readers must then report. An absent
// optional creates no file, while an empty string creates an empty one, and both must read as
// nothing.
struct StateCase {
    std::string name;
    std::optional<std::string> login_file;  // none: no file
    std::optional<std::string> chatgpt_file;
    std::optional<std::string> auth_json;
    std::optional<std::string> selector;
    std::optional<std::string> chatgpt_state;
    // Expected true when the ChatGPT state file holds more than blanks or when the auth file is an
    // object whose auth_mode is "chatgpt". The auth file row shows that no selector is needed for
    // it.
    bool chatgpt_active;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// StateCase. It makes a failing row show its name.
void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

class LoginStateFiles : public LoginState, public ::testing::WithParamInterface<StateCase> {};

// The auth file is read only for the third answer. That one is asserted before it is dereferenced,
// so that a failure prints its whole chain of causes.
TEST_P(LoginStateFiles, ReadAsTheirTrimmedTextWithBlankAsNothing) {
    const auto& c = GetParam();
    if (c.login_file) put(kLoginFile, *c.login_file);
    if (c.chatgpt_file) put(kChatgptFile, *c.chatgpt_file);
    if (c.auth_json) put(kAuthFile, *c.auth_json);
    EXPECT_EQ(read_login_selector(session()).value(), c.selector);
    EXPECT_EQ(read_chatgpt_login_state(session()).value(), c.chatgpt_state);
    const auto active = chatgpt_login_active(session());
    ASSERT_TRUE(active) << active.error().chain();
    EXPECT_EQ(*active, c.chatgpt_active);
}

// In the "trimmed" row, "  apiKey\n" reads as "apiKey" and the ChatGPT state as {"a":1}; the login
// counts as active although the selector names another provider. The text "not json" is active
// too, because this check asks for text and not for valid JSON. An auth file holding ["chatgpt"]
// parses but is no object, which means inactive and is not an error.
INSTANTIATE_TEST_SUITE_P(
    Files, LoginStateFiles,
    ::testing::Values(
        StateCase{"none", {}, {}, {}, {}, {}, false},
        StateCase{"blank", " \n\t", "\xe2\x80\x83 ", {}, {}, {}, false},
        StateCase{"trimmed", "  apiKey\n", " {\"a\":1} ", {}, "apiKey", "{\"a\":1}", true},
        StateCase{"chatgpt state that is no JSON", "chatgpt", "not json", {}, "chatgpt", "not json", true},
        StateCase{"auth file in chatgpt mode", {}, {}, R"({"auth_mode":"chatgpt"})", {}, {}, true},
        StateCase{"auth file in another mode", {}, "", R"({"auth_mode":"apikey"})", {}, {}, false},
        StateCase{"auth file not an object", {}, {}, R"(["chatgpt"])", {}, {}, false},
        StateCase{"other provider", "mcp", {}, {}, "mcp", {}, false}));

// The steps share one agent home: the first write creates the folder, and the later ones find it
// there.
TEST_F(LoginState, WritesAreSecretAndExact) {
    ASSERT_TRUE(write_login_selector(session(), "apiKey"));
    // The folder did not exist before the write above, so this mode is the one the writer gave it.
    EXPECT_EQ(file_mode_of(agent_home_folder(session())), 0700u);
    EXPECT_EQ(file_mode_of(login_state_path(session(), kLoginFile)), 0600u);
    EXPECT_EQ(text_of(kLoginFile), "apiKey");

    // The key is trimmed before it is stored, and the caller gets back the trimmed text, the same
    // as the file then holds.
    const auto stored = write_openai_api_key_file(session(), "  sk-secret \n");
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, "sk-secret");
    EXPECT_EQ(text_of(kApiKeyFile), "sk-secret");
    EXPECT_EQ(file_mode_of(login_state_path(session(), kApiKeyFile)), 0600u);

    // A file seeded readable by others is narrowed by the next write.
    put(kChatgptFile, "old");
    ::chmod(login_state_path(session(), kChatgptFile).c_str(), 0644);
    // Keeping the mode of the file already there would leave it at 0644, so the writer has to set
    // 0600 on an existing file as well as on a new one.
    ASSERT_TRUE(write_chatgpt_login_file(session(), "{\"b\":2}"));
    EXPECT_EQ(text_of(kChatgptFile), "{\"b\":2}");
    EXPECT_EQ(file_mode_of(login_state_path(session(), kChatgptFile)), 0600u);

    // Storing an empty selector is a valid write. It reads back as no selector, just as a missing
    // file does, and logout leaves the selector in this state.
    ASSERT_TRUE(write_login_selector(session(), ""));
    EXPECT_EQ(text_of(kLoginFile), "");
    EXPECT_EQ(read_login_selector(session()).value(), std::nullopt);
}

// Separates the two kinds of reader: read_login_file() and load_openai_api_key() fail on a missing
// file, whereas read_login_selector() reports a missing file as nothing.
TEST_F(LoginState, MissingFilesThatMustBeThereFailWithTheirPath) {
    const auto login = read_login_file(session());
    ASSERT_FALSE(login);
    EXPECT_EQ(login.error().message, "failed to read login file " + login_state_path(session(), kLoginFile).string() +
                                         ": No such file or directory (os error 2)");
    const auto key = load_openai_api_key(session());
    ASSERT_FALSE(key);
    EXPECT_EQ(key.error().message, "failed to read OpenAI API key file " +
                                       login_state_path(session(), kApiKeyFile).string() +
                                       ": No such file or directory (os error 2)");
    // A key file that exists but holds only blanks is a success without a value, so callers have
    // to check both the result and the optional inside it.
    put(kApiKeyFile, " \n ");
    EXPECT_EQ(load_openai_api_key(session()).value(), std::nullopt);

    // Text that does not parse is an error here, not an inactive login, unlike valid JSON of the
    // wrong shape.
    put(kAuthFile, "{broken");
    const auto active = chatgpt_login_active(session());
    ASSERT_FALSE(active);
    EXPECT_EQ(active.error().message, "failed to parse ChatGPT auth file " + login_state_path(session(), kAuthFile).string());
    // Clearing succeeds whether or not the file is there, so it can be repeated.
    EXPECT_TRUE(clear_chatgpt_auth_file(session()));
    EXPECT_TRUE(clear_chatgpt_auth_file(session()));  // already gone
}

TEST_F(LoginState, AWriteIntoAFolderThatCannotBeMadeNamesTheFolder) {
    // A plain file takes the name of the first folder on the path, so neither "ai/host" nor the
    // agent home below it can be created.
    temp_.write("ai", "a file where the folders should be");
    const auto written = write_login_selector(session(), "chatgpt");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().message, "failed to create config directory " + agent_home_folder(session()).string());
    // The message names only the folder. The reason it could not be made is carried by the cause,
    // which therefore has to be set.
    ASSERT_NE(written.error().cause, nullptr);
}

// Three outcomes are kept apart: a key, an empty string for an api-key message that has no key
// member, and nothing for a key that is no string or for any other text. The key comes back with
// its blanks, " k " here, since trimming belongs to write_openai_api_key_file().
TEST(ApiKeyMessage, IsTheKeyOfAnApiKeyMessage) {
    EXPECT_EQ(api_key_from_message(R"({"type":"api-key","key":" k "})"), " k ");
    EXPECT_EQ(api_key_from_message(R"({"type":"api-key","other":1})"), "");
    EXPECT_EQ(api_key_from_message(R"({"type":"api-key","key":5})"), std::nullopt);
    EXPECT_EQ(api_key_from_message(R"({"type":"other","key":"k"})"), std::nullopt);
    EXPECT_EQ(api_key_from_message(R"("api-key")"), std::nullopt);
    EXPECT_EQ(api_key_from_message("plain text"), std::nullopt);
}

// The frame is compared as serialized text, so the order of its members counts as well as their
// values.
struct SnapshotCase {
    std::string selector;
    std::optional<std::string> chatgpt_file;
    std::optional<std::string> key_file;
    std::string frame;
};

// The quotes make blanks around a selector visible in the test output.
void PrintTo(const SnapshotCase& c, std::ostream* os) { *os << "selector \"" << c.selector << '"'; }

class LoginSnapshot : public LoginState, public ::testing::WithParamInterface<SnapshotCase> {};

TEST_P(LoginSnapshot, DescribesTheSelectedLogin) {
    const auto& c = GetParam();
    put(kLoginFile, c.selector);
    if (c.chatgpt_file) put(kChatgptFile, *c.chatgpt_file);
    if (c.key_file) put(kApiKeyFile, *c.key_file);
    // The blanks around the request are deliberate input: the text must still be recognized as a
    // login request.
    const auto answer = handle_login_bridge_message(registry_, R"( {"type":"bridge/login/get"} )", session());
    ASSERT_TRUE(answer) << answer.error().chain();
    // The answer has two layers. The outer one tells whether handling failed, the inner one
    // whether the text was a login request at all.
    ASSERT_TRUE(answer->has_value());
    EXPECT_EQ(json::write(**answer), c.frame);
}

// With "chatgpt" selected, the page counts as logged in only if the state file parses: {"a":1} is
// passed on as the login, while "not json" gives false and null, although chatgpt_login_active()
// accepts that same text. With "apiKey", a key that is not blank gives true but login stays null,
// so the key itself is not sent to the page. Another provider such as "mcp" is named, trimmed, and
// reported as not logged in.
INSTANTIATE_TEST_SUITE_P(
    Selectors, LoginSnapshot,
    ::testing::Values(
        SnapshotCase{"", {}, {}, R"({"payload":{"loggedIn":false,"login":null,"provider":null},"type":"bridge/login/snapshot"})"},
        SnapshotCase{" chatgpt ", R"({"a":1})", {},
                     R"({"payload":{"loggedIn":true,"login":{"a":1},"provider":"chatgpt"},"type":"bridge/login/snapshot"})"},
        SnapshotCase{"chatgpt", "not json", {},
                     R"({"payload":{"loggedIn":false,"login":null,"provider":"chatgpt"},"type":"bridge/login/snapshot"})"},
        SnapshotCase{"chatgpt", {}, {},
                     R"({"payload":{"loggedIn":false,"login":null,"provider":"chatgpt"},"type":"bridge/login/snapshot"})"},
        SnapshotCase{"apiKey", {}, " sk ",
                     R"({"payload":{"loggedIn":true,"login":null,"provider":"apiKey"},"type":"bridge/login/snapshot"})"},
        SnapshotCase{"apiKey", {}, "  ",
                     R"({"payload":{"loggedIn":false,"login":null,"provider":"apiKey"},"type":"bridge/login/snapshot"})"},
        SnapshotCase{" mcp\n", {}, {},
                     R"({"payload":{"loggedIn":false,"login":null,"provider":"mcp"},"type":"bridge/login/snapshot"})"}));

// Even broken JSON is no failure here: the outer result succeeds and the inner one is empty, which
// leaves the text free for other handlers.
TEST_F(LoginState, TextsThatAreNoLoginRequestAreLeftAlone) {
    for (const char* text : {"", "hello", "[1]", "{}", R"({"type":5})", R"({"type":"bridge/other"})", "{broken"}) {
        const auto answer = handle_login_bridge_message(registry_, text, session());
        ASSERT_TRUE(answer) << text;
        EXPECT_FALSE(answer->has_value()) << text;
    }
    // The fixture has not created the session folder, so its absence shows that none of these
    // texts caused a write.
    EXPECT_FALSE(fs::exists(session()));
}

// The three requests build on each other, since the selector left by one is what the next is
// checked against.
TEST_F(LoginState, StartsWriteTheSelectorExceptForOtherProviders) {
    put(kApiKeyFile, "sk");
    auto answer = handle_login_bridge_message(registry_, R"({"type":"bridge/login/start","payload":{"provider":"apiKey"}})", session());
    ASSERT_TRUE(answer && *answer);
    EXPECT_EQ((**answer)["payload"]["loggedIn"], true);
    EXPECT_EQ(text_of(kLoginFile), "apiKey");

    // The provider stands at the top level here instead of inside a payload, and both places are
    // read. The reply names "okta", but the stored selector is still the "apiKey" of the request
    // before.
    answer = handle_login_bridge_message(registry_, R"({"type":"bridge/login/start","provider":"okta"})", session());
    ASSERT_TRUE(answer && *answer);
    EXPECT_EQ((**answer)["payload"]["provider"], "okta");
    EXPECT_EQ(text_of(kLoginFile), "apiKey");

    // A provider that is no string falls back to "chatgpt", and this fallback is stored like a
    // named choice.
    answer = handle_login_bridge_message(registry_, R"({"type":"bridge/login/start","payload":{"provider":7}})", session());
    ASSERT_TRUE(answer && *answer);
    EXPECT_EQ((**answer)["payload"]["provider"], "chatgpt");
    EXPECT_EQ(text_of(kLoginFile), "chatgpt");
}

TEST_F(LoginState, LogoutClearsEverythingButTheKey) {
    put(kLoginFile, "chatgpt");
    put(kChatgptFile, "{}");
    put(kAuthFile, R"({"auth_mode":"chatgpt"})");
    put(kApiKeyFile, "sk-kept");
    const auto answer = handle_login_bridge_message(registry_, R"({"type":"bridge/login/logout"})", session());
    ASSERT_TRUE(answer && *answer);
    // The same frame as for an empty selector, so the page sees a logout as a session where no
    // login was ever chosen.
    EXPECT_EQ(json::write(**answer),
              R"({"payload":{"loggedIn":false,"login":null,"provider":null},"type":"bridge/login/snapshot"})");
    // The selector and the ChatGPT state are emptied while the auth file is removed. The key
    // stays, so a later start with "apiKey" can report a login without the key being entered
    // again.
    EXPECT_EQ(text_of(kLoginFile), "");
    EXPECT_EQ(text_of(kChatgptFile), "");
    EXPECT_FALSE(fs::exists(login_state_path(session(), kAuthFile)));
    EXPECT_EQ(text_of(kApiKeyFile), "sk-kept");
}

}  // namespace
}  // namespace vantrel::tov
