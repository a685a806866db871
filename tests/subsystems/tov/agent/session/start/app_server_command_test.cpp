// The command of a session's agent program: its arguments, folder and the variables set on
// top of the server's environment.
#include "subsystems/tov/agent/session/start/app_server_command.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace vantrel::tov {
namespace {

using Env = std::vector<std::pair<std::string, std::string>>;

// Builds the search path and the full command for the agent program and compares them as plain
// values; no program is started and the paths need not exist. child_search_path joins the
// program's folder with the server's PATH, and app_server_command puts that result among the
// child's variables. These are compared as an ordered list, so their order counts too.
TEST(ChildSearchPath, PutsTheProgramsFolderFirst) {
    struct Case {
        const char* name;
        std::string bin_dir;
        std::optional<std::string> server_path;
        std::string expected;
    };
    // A colon separates PATH entries and cannot be escaped, so "/opt/co:dex" would be read as two
    // folders and is left out. Otherwise the folder and one colon go in front of the unchanged
    // PATH: ":/usr/bin::" becomes "/opt/codex::/usr/bin::".
    const Case cases[] = {
        {"before the server's PATH", "/opt/codex", "/usr/bin:/bin", "/opt/codex:/usr/bin:/bin"},
        {"empty entries kept", "/opt/codex", ":/usr/bin::", "/opt/codex::/usr/bin::"},
        {"no PATH", "/opt/codex", std::nullopt, "/opt/codex:"},
        {"an empty PATH", "/opt/codex", "", "/opt/codex:"},
        {"a folder with a colon leaves PATH as it is", "/opt/co:dex", "/usr/bin", "/usr/bin"},
        {"a folder with a colon and no PATH", "/opt/co:dex", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(child_search_path(c.bin_dir, c.server_path), c.expected);
    }
}

TEST(AppServerCommand, StartsTheProgramInTheSessionFolderWithTheSessionsVariables) {
    const AgentPaths paths{.codex_bin = "/opt/codex/codex-app-server", .bin_dir = "/opt/codex"};
    const auto workspace = AgentSessionWorkspace::in("/data/Vantrel/ai/example_com");
    const std::string base = "http://127.0.0.1:4875/api/artifacts";

    auto with_all = app_server_command(paths, workspace, "sk-key", "page-uuid", "/usr/bin");
    EXPECT_EQ(with_all.program, "/opt/codex/codex-app-server");
    EXPECT_EQ(with_all.args, (std::vector<std::string>{"--listen", "stdio://"}));
    EXPECT_EQ(with_all.working_folder, "/data/Vantrel/ai/example_com");
    EXPECT_EQ(with_all.env, (Env{{"CODEX_HOME", "/data/Vantrel/ai/example_com/.codex"},
                                 {"PATH", "/opt/codex:/usr/bin"},
                                 {"OPENAI_API_KEY", "sk-key"},
                                 {"CLIENT_UUID", "page-uuid"},
                                 {"VANTREL_ARTIFACT_BASE_URL", base}}));

    // Without a key the child keeps whatever key the server's environment has.
    auto bare = app_server_command(paths, workspace, std::nullopt, std::nullopt, std::nullopt);
    // A missing key or page id leaves its variable out of the list, where an empty value would
    // override the inherited one. PATH is set even when the server has none.
    EXPECT_EQ(bare.env, (Env{{"CODEX_HOME", "/data/Vantrel/ai/example_com/.codex"},
                             {"PATH", "/opt/codex:"},
                             {"VANTREL_ARTIFACT_BASE_URL", base}}));
}

}  // namespace
}  // namespace vantrel::tov
