// The user's global Codex home: found from CODEX_HOME or HOME, its config.toml seeded from the
// default template only when missing.
#include "subsystems/tov/agent/session/start/global_codex_config.h"

#include <filesystem>
#include <optional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/scoped_env.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"

namespace vantrel::tov {
namespace {

namespace fs = std::filesystem;
using test_support::ScopedEnv;
using ::testing::HasSubstr;

// Points CODEX_HOME and HOME into a temporary folder and lets ensure_global_codex_config find the
// Codex home there, create it and fill config.toml from the template. The tests follow these steps
// in turn: which variable decides, that an existing file ends the work early, and which message
// each failing step gives. Variables are set through ScopedEnv objects, so each case keeps its own
// in a block or loop body.
class GlobalCodexConfig : public ::testing::Test {
protected:
    vantrel::testing::TempDir temp_{"tov-global-codex"};
    // Written through temp_, so it must stay declared after it: members are initialised in the
    // order of their declaration.
    fs::path template_ = temp_.write("resources/.codex/config.toml.default.file", "model = \"default\"\n");
};

TEST_F(GlobalCodexConfig, IsSeededInTheFolderTheEnvironmentNames) {
    struct Case {
        const char* name;
        std::optional<std::string> codex_home;
        std::optional<std::string> home;
        fs::path expected_home;
    };
    // CODEX_HOME is used as it stands, while HOME gets ".codex" appended. In the first case two
    // levels are missing, "codex-home" and "deep", so the parents have to be created as well.
    const Case cases[] = {
        {"CODEX_HOME wins over HOME", (temp_ / "codex-home" / "deep").string(), (temp_ / "user").string(),
         temp_ / "codex-home" / "deep"},
        {"HOME alone", std::nullopt, (temp_ / "user").string(), temp_ / "user" / ".codex"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(c.expected_home);
        ScopedEnv codex_home("CODEX_HOME", c.codex_home);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(global_codex_home(), c.expected_home);
        auto seeded = ensure_global_codex_config(template_);
        ASSERT_TRUE(seeded) << seeded.error().chain();
        EXPECT_EQ(test_support::read_file(c.expected_home / "config.toml"), "model = \"default\"\n");
        EXPECT_EQ(fs::directory_iterator(c.expected_home)->path().filename(), "config.toml") << "nothing else is written";
    }
}

TEST_F(GlobalCodexConfig, AnExistingConfigIsNeverTouched) {
    ScopedEnv codex_home("CODEX_HOME", (temp_ / "codex").string());
    const fs::path config = temp_.write("codex/config.toml", "model = \"mine\"\n");
    // The time of the last write also reveals a rewrite with the same text, which comparing
    // contents would miss.
    const auto written = fs::last_write_time(config);
    ASSERT_TRUE(ensure_global_codex_config(template_));
    EXPECT_EQ(test_support::read_file(config), "model = \"mine\"\n");
    EXPECT_EQ(fs::last_write_time(config), written);
    // Not even the template is needed then.
    ASSERT_TRUE(ensure_global_codex_config(temp_ / "missing-template"));
}

TEST_F(GlobalCodexConfig, FailuresNameWhatFailed) {
    {
        // With neither variable set there is no folder to fall back on, and the message names
        // HOME, the last one tried.
        ScopedEnv codex_home("CODEX_HOME", std::nullopt);
        ScopedEnv home("HOME", std::nullopt);
        auto failed = ensure_global_codex_config(template_);
        ASSERT_FALSE(failed);
        EXPECT_EQ(failed.error().message, "failed to resolve HOME for Codex config");
    }
    {
        // A plain file stands where a parent folder is needed, so creating the folder fails with
        // error 20, "not a directory".
        temp_.write("a-file", "");
        ScopedEnv codex_home("CODEX_HOME", (temp_ / "a-file" / "codex").string());
        auto failed = ensure_global_codex_config(template_);
        ASSERT_FALSE(failed);
        EXPECT_EQ(failed.error().message, "failed to create Codex home directory " + (temp_ / "a-file" / "codex").string());
        ASSERT_TRUE(failed.error().cause);
        EXPECT_THAT(failed.error().cause->message, HasSubstr("(os error 20)"));
    }
    {
        // The home can be created here, so the run gets as far as reading the template. That
        // failure must not leave an empty config.toml behind, because the next run would take it
        // for the user's own and never seed it.
        ScopedEnv codex_home("CODEX_HOME", (temp_ / "fresh").string());
        const fs::path missing = temp_ / "no-template";
        auto failed = ensure_global_codex_config(missing);
        ASSERT_FALSE(failed);
        EXPECT_EQ(failed.error().message, "failed to read default Codex config template " + missing.string());
        ASSERT_TRUE(failed.error().cause);
        EXPECT_THAT(failed.error().cause->message, HasSubstr("(os error 2)"));
        EXPECT_FALSE(fs::exists(temp_ / "fresh" / "config.toml"));
    }
}

}  // namespace
}  // namespace vantrel::tov
