/*
 * Fills the agent home by running its steps one after another, with TRY returning the first
 * failure. The source folders are worked out from the configuration template's path.
 */
#include "subsystems/tov/agent/session/agent_home.h"

#include "subsystems/tov/agent/session/instructions.h"
#include "subsystems/tov/agent/session/login_files.h"
#include "subsystems/tov/agent/session/rendered_config.h"
#include "subsystems/tov/agent/session/rules.h"
#include "subsystems/tov/agent/session/skills.h"

namespace vantrel::tov {

namespace stdfs = std::filesystem;

ErrorOr<void> prepare_agent_home(const AgentPaths& paths, const stdfs::path& session_folder,
                                 const AgentRequestContext& context) {
    // The optional templates lie beside the configuration template.
    const stdfs::path template_folder = paths.config_template.parent_path();
    // With "conf/config.toml" the skills come from "conf/skills"; a bare "config.toml" has no
    // parent, so ".codex/skills" under the working directory is used.
    const stdfs::path skills_folder = paths.config_template.has_parent_path() ? template_folder / "skills"
                                                                              : stdfs::path(".codex") / "skills";
    TRY(seed_login_files(template_folder, session_folder));
    TRY(unpack_bundled_skills(skills_folder, session_folder));
    // Must run before the rules step, which takes the MCP directory returned here.
    const stdfs::path mcp_dir = TRY(write_rendered_config(paths, session_folder, context));
    TRY(write_session_instructions(paths.agents_template, session_folder));
    TRY(write_session_rules(paths.rules_template, mcp_dir, session_folder));
    return {};
}

}  // namespace vantrel::tov
