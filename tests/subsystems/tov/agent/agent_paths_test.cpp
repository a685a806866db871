// Where the agent program, the MCP programs and the configuration templates are found,
// from the executable's folder, the project folder and two environment variables.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/scoped_env.h"
#include "subsystems/tov/agent/app_state.h"
#include "support/temp_dir.h"

namespace vantrel::tov {
namespace {

namespace fs = std::filesystem;
using vantrel::test_support::ScopedEnv;

class AgentPathsTest : public ::testing::Test {
protected:
    // Only the project folder is created. exe_dir_ remains a mere path, so the tests also show
    // that resolving does not need the executable's folder to exist.
    void SetUp() override {
        project_ = root_ / "project";
        fs::create_directories(project_);
        exe_dir_ = root_ / "app" / "bin";
    }

    // The function takes the path of the executable itself and derives the folder from it, hence
    // the file name added here.
    ErrorOr<AgentAppState> resolve() const {
        return resolve_agent_paths_from(project_, ErrorOr<fs::path>(exe_dir_ / "tov-subsystem"));
    }

    vantrel::testing::TempDir root_{"agent-paths"};
    fs::path project_, exe_dir_;
    // Neither override is set unless a test sets it.
    ScopedEnv codex_{"CODEX_APP_SERVER_BIN", std::nullopt};
    // Clearing both variables keeps a developer's own environment from changing the defaults the
    // tests expect.
    ScopedEnv mcp_{"VANTREL_MCP_BIN", std::nullopt};
};

TEST_F(AgentPathsTest, DefaultsToTheExecutableFolderAndTheProjectFolder) {
    const auto state = resolve();
    ASSERT_TRUE(state) << state.error().chain();
    EXPECT_EQ((*state)->codex_bin, (exe_dir_ / "codex-app-server").string());
    EXPECT_EQ((*state)->bin_dir, exe_dir_);
    EXPECT_EQ((*state)->mcp_bin, exe_dir_ / "vantrel-mcp");
    EXPECT_EQ((*state)->mcp_dir, project_ / "mcp");
    // The templates are named whether or not they exist.
    EXPECT_EQ((*state)->default_config_template, project_ / ".codex" / "config.toml.default.file");
    EXPECT_EQ((*state)->config_template, project_ / ".codex" / "config.toml.file");
    EXPECT_EQ((*state)->agents_template, project_ / ".codex" / "AGENTS.md.file");
    EXPECT_EQ((*state)->rules_template, project_ / ".codex" / "rules" / "default.rules.file");
    EXPECT_FALSE(fs::exists(project_ / ".codex"));

    // Now the rules folder and one template exist, while default.rules.file still does not; both
    // paths must come out the same as before.
    fs::create_directories(project_ / ".codex" / "rules");
    std::ofstream(project_ / ".codex" / "config.toml.file") << "model = \"x\"\n";
    const auto with_files = resolve();
    ASSERT_TRUE(with_files);
    EXPECT_EQ((*with_files)->config_template, project_ / ".codex" / "config.toml.file");
    EXPECT_EQ((*with_files)->rules_template, project_ / ".codex" / "rules" / "default.rules.file");
}

// bin_dir follows the named program: /opt/codex/bin/codex-app-server gives /opt/codex/bin. The MCP
// override is separate and leaves codex_bin at its default, which the last check can only see
// because the inner overrides ended with their blocks.
TEST_F(AgentPathsTest, TheAgentProgramCanBeNamedInTheEnvironment) {
    {
        ScopedEnv codex("CODEX_APP_SERVER_BIN", "/opt/codex/bin/codex-app-server");
        const auto state = resolve();
        ASSERT_TRUE(state) << state.error().chain();
        EXPECT_EQ((*state)->codex_bin, "/opt/codex/bin/codex-app-server");
        EXPECT_EQ((*state)->bin_dir, "/opt/codex/bin");
    }
    {
        // A bare name is looked up on PATH later; it has no folder of its own.
        ScopedEnv codex("CODEX_APP_SERVER_BIN", "codex");
        const auto state = resolve();
        ASSERT_TRUE(state) << state.error().chain();
        EXPECT_EQ((*state)->codex_bin, "codex");
        EXPECT_EQ((*state)->bin_dir, fs::path());
    }
    ScopedEnv mcp("VANTREL_MCP_BIN", "/opt/mcp/vantrel-mcp");
    const auto state = resolve();
    ASSERT_TRUE(state) << state.error().chain();
    EXPECT_EQ((*state)->mcp_bin, "/opt/mcp/vantrel-mcp");
    EXPECT_EQ((*state)->codex_bin, (exe_dir_ / "codex-app-server").string());
}

TEST_F(AgentPathsTest, TheMcpFolderIsTheFirstThatExists) {
    // EXPECT is used because a fatal ASSERT returns without a value, which a lambda returning a
    // path cannot do. After a failure the empty path makes the caller's comparison fail too,
    // instead of reading a missing state.
    auto mcp_dir = [&] {
        const auto state = resolve();
        EXPECT_TRUE(state) << state.error().chain();
        return state ? (*state)->mcp_dir : fs::path();
    };
    // The candidates are created from the lowest rank to the highest, so each new one has to
    // displace the one before: bin, then binaries/mcp, then mcp. With none present, the result is
    // the first choice, mcp, although it does not exist.
    EXPECT_EQ(mcp_dir(), project_ / "mcp");  // none exists
    fs::create_directory(project_ / "bin");
    EXPECT_EQ(mcp_dir(), project_ / "bin");
    fs::create_directories(project_ / "binaries" / "mcp");
    EXPECT_EQ(mcp_dir(), project_ / "binaries" / "mcp");
    std::ofstream(project_ / "mcp") << "";  // a plain file counts too
    EXPECT_EQ(mcp_dir(), project_ / "mcp");
}

// message holds only the outermost text, while chain() adds the cause after a colon; the first
// case checks both, so the original reason is not lost.
TEST_F(AgentPathsTest, FailsWithoutAnExecutableFolder) {
    const auto missing = resolve_agent_paths_from(project_, ErrorOr<fs::path>(make_error("No such file or directory")));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, "failed to locate TOV executable");
    EXPECT_EQ(missing.error().chain(), "failed to locate TOV executable: No such file or directory");

    // std::filesystem gives "/" as the parent of "/", not an empty path, so testing for an empty
    // parent alone would not catch this case.
    const auto root = resolve_agent_paths_from(project_, ErrorOr<fs::path>(fs::path("/")));
    ASSERT_FALSE(root);
    EXPECT_EQ(root.error().message, "TOV executable has no parent directory");
}

}  // namespace
}  // namespace vantrel::tov
