// The login state files of the agent home: what each combination of templates and stored files
// leaves, their modes, and that no key is ever taken from the resource folder.
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "base/log/log.h"
#include "subsystems/tov/agent/session/agent_home_support.h"
#include "subsystems/tov/agent/session/login_files.h"

namespace vantrel::tov {
namespace {

namespace stdfs = std::filesystem;
using testing::AgentHomeTest;
using testing::mode_of;

// One starting state of the template folder and the agent home, with what seeding has to leave. A
// disengaged optional means that the file does not exist, an engaged empty string that it exists
// without content; several cases rest on that difference.
struct LoginCase {
    const char* name;
    std::optional<std::string> key_template;
    std::optional<std::string> login_template;
    std::optional<std::string> stored_key;
    std::optional<std::string> stored_login;
    // Both files exist after seeding even when nothing supplied them, so the expected texts need
    // no absent state.
    std::string expected_key;
    std::string expected_login;
};

class LoginFiles : public AgentHomeTest {
protected:
    ErrorOr<void> seed() const { return seed_login_files(templates_, session_); }
};

TEST_F(LoginFiles, SeedsTheKeyAndLoginFilesOnlyWhenMissing) {
    // A key from the template is trimmed, a stored one stays as it is. For the login, a stored
    // file wins even when empty, then a login template that is not blank, then "apiKey" if the key
    // is not blank. So "sk-shipped" with the login template " \n" gives "apiKey", while the stored
    // key " \n" with the login template "  " selects nothing and the two spaces are copied.
    const LoginCase cases[] = {
        {"no templates: both empty", {}, {}, {}, {}, "", ""},
        {"a shipped key is stored trimmed and preselects the key login", " sk-shipped\n", {}, {}, {}, "sk-shipped",
         "apiKey"},
        {"a shipped key and a blank login template", "sk-shipped", " \n", {}, {}, "sk-shipped", "apiKey"},
        {"a shipped key does not override a login template", "sk-shipped", "chatgpt", {}, {}, "sk-shipped", "chatgpt"},
        {"a blank key template", " \n", {}, {}, {}, "", ""},
        {"an empty key template", "", {}, {}, {}, "", ""},
        {"the login template is copied untrimmed", {}, " chatgpt\n", {}, {}, "", " chatgpt\n"},
        {"a stored key preselects the key login", {}, {}, "sk-stored\n", {}, "sk-stored\n", "apiKey"},
        {"a stored key and a blank login template", {}, "\t\n", " sk-stored ", {}, " sk-stored ", "apiKey"},
        {"a stored blank key leaves the login blank", {}, "  ", " \n", {}, " \n", "  "},
        {"a stored key does not override a login template", {}, "chatgpt", "sk-stored", {}, "sk-stored", "chatgpt"},
        {"a stored empty login file is kept", {}, "chatgpt", "sk-stored", "", "sk-stored", ""},
        {"a stored login file is kept", {}, "apiKey", {}, "chatgpt", "", "chatgpt"},
        {"a stored empty key file is kept", "sk-shipped", {}, "", {}, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Files left by the previous case would count as stored state in this one.
        stdfs::remove_all(templates_);
        stdfs::remove_all(session_);
        stdfs::create_directories(templates_);
        // The tests here ask whether the optional is engaged, not whether its text is empty, so
        // that empty files are written too.
        if (c.key_template) write_template("openai-api-key.file", *c.key_template);
        if (c.login_template) write_template("login.file", *c.login_template);
        if (c.stored_key) write_home_file("openai-api-key.file", *c.stored_key);
        if (c.stored_login) write_home_file("login.file", *c.stored_login);

        const auto seeded = seed();
        ASSERT_TRUE(seeded) << seeded.error().chain();
        EXPECT_EQ(home_file("openai-api-key.file"), c.expected_key);
        EXPECT_EQ(home_file("login.file"), c.expected_login);
    }
}

// The umask takes bits away from the mode a file is created with: under 077 a file created with
// 0666 would come out as 0600 and pass unnoticed. With the mask at 0 the modes seen are the ones
// the seeding chose.
TEST_F(LoginFiles, StateFilesAreOwnerOnlyInAnOwnerOnlyHome) {
    ::umask(0);
    ASSERT_TRUE(seed());
    EXPECT_EQ(mode_of(home_), 0700u);
    for (const char* name : {"openai-api-key.file", "login.file", "chatgpt.file"}) EXPECT_EQ(mode_of(home_ / name), 0600u) << name;
}

TEST_F(LoginFiles, StoredFilesKeepTheirContentAndMode) {
    write_home_file("openai-api-key.file", "sk-stored");
    write_home_file("login.file", "apiKey");
    // 0640 differs from the 0600 of a newly seeded file, so a seeding that reset the mode would
    // show.
    stdfs::permissions(home_ / "login.file", stdfs::perms(0640));
    ASSERT_TRUE(seed());
    EXPECT_EQ(home_file("openai-api-key.file"), "sk-stored");
    EXPECT_EQ(mode_of(home_ / "login.file"), 0640u);
}

TEST_F(LoginFiles, TheChatGptStateIsEmptiedOnEveryRunUnlessTheTemplateFolderHasOne) {
    write_home_file("chatgpt.file", "{\"tokens\":1}");
    ASSERT_TRUE(seed());
    EXPECT_EQ(home_file("chatgpt.file"), "");
    EXPECT_EQ(mode_of(home_ / "chatgpt.file"), 0600u);

    // Only the presence of this template counts. It is empty, yet the stored tokens stay and
    // nothing is copied over them.
    write_template("chatgpt.file", "");
    write_home_file("chatgpt.file", "{\"tokens\":2}");
    ASSERT_TRUE(seed());
    EXPECT_EQ(home_file("chatgpt.file"), "{\"tokens\":2}");

    // With the template present a missing state file is not created either: seeding leaves that
    // file alone altogether.
    stdfs::remove(home_ / "chatgpt.file");
    ASSERT_TRUE(seed());
    EXPECT_FALSE(stdfs::exists(home_ / "chatgpt.file"));
}

TEST_F(LoginFiles, TheKeyTemplateNeverReachesTheLog) {
    write_template("openai-api-key.file", "sk-very-secret-key");
    // At "trace" even the most detailed log lines come through, so a key written at a low level
    // would be caught as well.
    log::setup({.env_var = "VANTREL_TEST_UNSET_LOG_FILTER", .default_filter = "trace"});
    ::testing::internal::CaptureStderr();
    const auto seeded = seed();
    const std::string logged = ::testing::internal::GetCapturedStderr();
    // The filter is put back before the first ASSERT, which returns on failure and would leave
    // tracing on for the tests that follow.
    log::setup({.env_var = "VANTREL_TEST_UNSET_LOG_FILTER", .default_filter = ""});
    ASSERT_TRUE(seeded);
    // The key was really read and stored; without this, its absence from the log would prove
    // nothing.
    EXPECT_EQ(home_file("openai-api-key.file"), "sk-very-secret-key");
    EXPECT_EQ(logged.find("sk-very-secret-key"), std::string::npos) << logged;
}

TEST_F(LoginFiles, FailuresNameTheFile) {
    // A directory under the template's name exists but cannot be read, which must be reported and
    // not taken for a missing template.
    stdfs::create_directories(templates_ / "openai-api-key.file");
    const auto unreadable_template = seed();
    ASSERT_FALSE(unreadable_template);
    EXPECT_EQ(unreadable_template.error().message,
              "failed to read OpenAI API key template " + (templates_ / "openai-api-key.file").string());
    // Left in place, this obstacle would go on failing seed() and the login template's own failure
    // would not be seen.
    stdfs::remove_all(templates_ / "openai-api-key.file");

    stdfs::create_directories(templates_ / "login.file");
    const auto unreadable_login = seed();
    ASSERT_FALSE(unreadable_login);
    EXPECT_EQ(unreadable_login.error().message, "failed to read login template " + (templates_ / "login.file").string());
    stdfs::remove_all(templates_ / "login.file");

    // The stored key cannot be read while the login file is seeded.
    stdfs::remove(home_ / "openai-api-key.file");
    // An earlier seed() may have stored a key file under this name, and create_directories would
    // fail on it, hence the removal just before.
    stdfs::create_directories(home_ / "openai-api-key.file");
    EXPECT_FALSE(seed());
    // The login depends on the stored key, so nothing is written while the key is unreadable. An
    // empty login file left here would count as stored on the next run and be kept.
    EXPECT_FALSE(stdfs::exists(home_ / "login.file"));
}

}  // namespace
}  // namespace vantrel::tov
