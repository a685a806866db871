// A resource folder of templates and a session folder of its own for each agent home test.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "subsystems/tov/agent/app_state.h"
#include "subsystems/tov/agent/session.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"

namespace vantrel::tov::testing {

// Gives each agent home test a fresh temp folder with a resource side for templates and a session
// side that starts out missing. SetUp creates the templates folder and one config template; the
// session and home folders appear when a test or the code under test makes them. The umask is
// fixed during a test and put back in TearDown. mode_of reads the permission bits with lstat, so a
// symlink would report its own mode.
inline mode_t mode_of(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

class AgentHomeTest : public ::testing::Test {
protected:
    // Declared first because the paths below are built from it in member order.
    vantrel::testing::TempDir temp_{"tov-agent-home"};
    const std::filesystem::path resources_ = temp_ / "resources";
    const std::filesystem::path templates_ = resources_ / ".codex";
    const std::filesystem::path session_ = temp_ / "ai" / "example.com";
    const std::filesystem::path home_ = session_ / ".codex";
    AgentPaths paths_{.codex_bin = "codex-app-server",
                      .bin_dir = resources_,
                      .default_config_template = templates_ / "config.toml.default.file",
                      .config_template = templates_ / "config.toml.file",
                      .agents_template = templates_ / "AGENTS.md.file",
                      .rules_template = templates_ / "rules" / "default.rules.file",
                      .mcp_dir = resources_ / "mcp",
                      .mcp_bin = resources_ / "mcp" / "vantrel-mcp"};
    AgentRequestContext context_;
    mode_t old_umask_ = 0;

    void SetUp() override {
        // Makes modes independent of the caller's umask: a folder asked for with 0777 comes out as
        // 0755.
        old_umask_ = ::umask(022);
        std::filesystem::create_directories(templates_);
        write_template("config.toml.file", "model = \"m\"\n");
    }
    void TearDown() override { ::umask(old_umask_); }

    void write_template(const std::filesystem::path& name, std::string_view text) const {
        // The name may hold subfolders: for "rules/default.rules.file" the folder "rules" is made
        // first.
        std::filesystem::create_directories((templates_ / name).parent_path());
        test_support::write_file(templates_ / name, text);
    }
    void write_home_file(const std::filesystem::path& name, std::string_view text) const {
        std::filesystem::create_directories((home_ / name).parent_path());
        test_support::write_file(home_ / name, text);
    }
    [[nodiscard]] std::string home_file(const std::filesystem::path& name) const {
        return test_support::read_file(home_ / name);
    }
};

}  // namespace vantrel::tov::testing
