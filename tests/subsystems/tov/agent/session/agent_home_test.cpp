// The whole preparation of an agent home: every file in its place after a run, a second run
// that changes nothing the first one settled, and the order in which steps stop.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "base/zip/zip_builder.h"
#include "subsystems/tov/agent/session/agent_home.h"
#include "subsystems/tov/agent/session/agent_home_support.h"
#include "subsystems/tov/agent/session/config_file.h"

namespace vantrel::tov {
namespace {

namespace stdfs = std::filesystem;
using testing::AgentHomeTest;
using testing::mode_of;

// Fills the template folder with a config, an AGENTS.md, a rules file and a zipped skill, runs
// prepare_agent_home on it and looks at what lands in the session folder. The base SetUp has to
// run first, since it creates the templates folder and sets the umask; its config template is then
// written again here with placeholders. Tests call prepare() once or twice, change files around
// the calls, and compare modes, contents and the error chain.
class AgentHome : public AgentHomeTest {
protected:
    void SetUp() override {
        AgentHomeTest::SetUp();
        write_template("config.toml.file",
                       "[mcp_servers.vantrel_mcp]\ncommand = \"{path}/{vantrel-mcp}\"\nurl = \"{server_url}\"\n");
        write_template("AGENTS.md.file", "# Agent\n");
        write_template("rules/default.rules.file", "allow {path}\n");
        stdfs::create_directories(templates_ / "skills");
        zip::testing::write_bytes(templates_ / "skills" / "review.zip",
                                  zip::testing::build_zip({{.name = "review/SKILL.md", .contents = "# Review"}}));
        context_ = {.server_url = "https://host.example", .client_uuid = "uuid-1"};
    }
    ErrorOr<void> prepare() const { return prepare_agent_home(paths_, session_, context_); }
};

TEST_F(AgentHome, ARunLeavesEveryFileInItsPlace) {
    ::umask(0);
    // The umask is 0 at this point, so the 0700 and 0600 below can only come from modes the
    // preparation sets itself.
    const auto prepared = prepare();
    ASSERT_TRUE(prepared) << prepared.error().chain();
    EXPECT_EQ(mode_of(home_), 0700u);
    for (const char* name : {"openai-api-key.file", "login.file", "chatgpt.file"}) EXPECT_EQ(mode_of(home_ / name), 0600u);
    EXPECT_EQ(home_file("skills/review/SKILL.md"), "# Review");
    EXPECT_EQ(test_support::read_file(session_ / "AGENTS.md"), "# Agent\n");
    // The placeholder {path} stands for the mcp folder here, not for the resource folder above it.
    EXPECT_EQ(home_file("rules/default.rules"), "allow " + paths_.mcp_dir.string() + "\n");
    const auto config = read_session_config(session_);
    ASSERT_TRUE(config);
    EXPECT_EQ((*config)["mcp_servers"]["vantrel_mcp"]["url"], "https://host.example");
    // The template has no env table; CLIENT_UUID comes from the request context.
    EXPECT_EQ((*config)["mcp_servers"]["vantrel_mcp"]["env"]["CLIENT_UUID"], "uuid-1");
}

TEST_F(AgentHome, ASecondRunKeepsWhatTheFirstSettled) {
    ASSERT_TRUE(prepare());
    const std::string config = home_file("config.toml");
    // Changes made between the runs: a chosen login and one more rule line.
    write_home_file("login.file", "chatgpt");
    write_home_file("rules/default.rules", home_file("rules/default.rules") + "allow git\n");
    ASSERT_TRUE(prepare());
    EXPECT_EQ(home_file("config.toml"), config);
    EXPECT_EQ(home_file("login.file"), "chatgpt");
    // The template's rule stands there once: the second run neither appends it again nor drops the
    // added line.
    EXPECT_EQ(home_file("rules/default.rules"), "allow " + paths_.mcp_dir.string() + "\nallow git\n");
}

TEST_F(AgentHome, AnExistingHomeKeepsItsMode) {
    stdfs::create_directories(home_);
    stdfs::permissions(home_, stdfs::perms(0750));
    ASSERT_TRUE(prepare());
    EXPECT_EQ(mode_of(home_), 0750u);
}

TEST_F(AgentHome, AFailingStepStopsTheRunBeforeTheLaterSteps) {
    // The ".." in the entry name makes the skills step fail. That step lies after the login files,
    // which exist by then, and before config.toml and AGENTS.md, which must not.
    zip::testing::write_bytes(templates_ / "skills" / "review.zip",
                              zip::testing::build_zip({{.name = "../escape", .contents = "x"}}));
    const auto prepared = prepare();
    ASSERT_FALSE(prepared);
    EXPECT_TRUE(stdfs::exists(home_ / "login.file"));
    EXPECT_FALSE(stdfs::exists(home_ / "config.toml"));
    EXPECT_FALSE(stdfs::exists(session_ / "AGENTS.md"));
}

TEST_F(AgentHome, AHomeThatIsNoFolderFailsAtTheFirstStep) {
    stdfs::create_directories(session_);
    // With a plain file in the home's place, creating the folder gives EEXIST, number 17 on Linux.
    test_support::write_file(home_, "not a folder");
    const auto prepared = prepare();
    ASSERT_FALSE(prepared);
    EXPECT_EQ(prepared.error().chain(), "failed to create config directory " + home_.string() + ": File exists (os error 17)");
}

}  // namespace
}  // namespace vantrel::tov
