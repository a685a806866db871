/*
 * Works out the agent's paths from the project folder, the executable's place and two environment
 * variables, logs them and freezes them in one shared constant object. resolve_agent_paths() only
 * finds the running executable; a failure to do so is passed on as a value, so that
 * resolve_agent_paths_from() reports it in one place.
 */
#include "subsystems/tov/agent/app_state.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "base/log/log.h"
#include "base/text/utf8.h"

namespace vantrel::tov {

namespace fs = std::filesystem;

namespace {

constexpr log::Category kAgentLog{"vantrel::tov::agent::app_state"};

// The error_code overload does not throw: a path that cannot be examined counts as absent, as does
// a dangling link.
bool exists_following_links(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec);
}

}  // namespace

ErrorOr<AgentAppState> resolve_agent_paths_from(fs::path project_dir, const ErrorOr<fs::path>& executable) {
    if (!executable) return make_error(Error("failed to locate TOV executable", executable.error()));
    // A bare name such as `tov` passes, with an empty folder; the default programs then become
    // bare names as well.
    if (executable->empty() || *executable == executable->root_path())
        return make_error("TOV executable has no parent directory");
    fs::path executable_dir = executable->parent_path();

    // With the executable at /usr/bin/tov and the variable unset, this gives
    // /usr/bin/codex-app-server and the folder /usr/bin; set to /opt/x/codex, the folder is
    // /opt/x. A variable set to nothing still counts as set.
    const char* codex_env = std::getenv("CODEX_APP_SERVER_BIN");
    fs::path codex_bin = codex_env ? fs::path(codex_env) : executable_dir / "codex-app-server";
    // A bare file name has an empty parent; a path without any parent (the root, or an empty
    // value) falls back to the executable's folder.
    fs::path bin_dir =
        codex_bin.empty() || codex_bin == codex_bin.root_path() ? executable_dir : codex_bin.parent_path();

    // The first candidate that exists wins. If none does, this default stays, so the result may
    // name a folder that is not there.
    fs::path mcp_dir = project_dir / "mcp";
    for (const auto& candidate : {project_dir / "mcp", project_dir / "binaries" / "mcp", project_dir / "bin"}) {
        if (exists_following_links(candidate)) {
            mcp_dir = candidate;
            break;
        }
    }
    const char* mcp_env = std::getenv("VANTREL_MCP_BIN");
    fs::path mcp_bin = mcp_env ? fs::path(mcp_env) : executable_dir / "vantrel-mcp";

    log::info(kAgentLog, "resolved headless agent paths",
              {{"project_dir", project_dir.string()},
               {"executable_dir", executable_dir.string()},
               {"codex_bin", codex_bin.string()},
               {"bin_dir", bin_dir.string()},
               {"mcp_dir", mcp_dir.string()},
               {"mcp_bin", mcp_bin.string()}});

    auto codex = project_dir / ".codex";
    // The values follow the field order of AgentPaths. All but the first are paths, so two swapped
    // ones would still compile.
    auto paths = std::make_shared<const AgentPaths>(AgentPaths{
        text::from_utf8_lossy(codex_bin.native()), bin_dir, codex / "config.toml.default.file",
        codex / "config.toml.file", codex / "AGENTS.md.file", codex / "rules" / "default.rules.file", mcp_dir,
        mcp_bin});
    return AgentAppState{std::move(paths)};
}

ErrorOr<AgentAppState> resolve_agent_paths(fs::path project_dir) {
    std::error_code ec;
    // On Linux this link leads to the running program, whatever name or folder it was started
    // from.
    auto exe = fs::read_symlink("/proc/self/exe", ec);
    ErrorOr<fs::path> executable = ec ? ErrorOr<fs::path>(make_error(Error::from_errno(ec.value()))) : exe;
    return resolve_agent_paths_from(std::move(project_dir), executable);
}

}  // namespace vantrel::tov
