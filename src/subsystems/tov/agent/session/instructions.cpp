/*
 * Copies the instructions template over the session folder's AGENTS.md, reading the template in
 * full before the target is touched, so a failed read leaves the old file as it was.
 */
#include "subsystems/tov/agent/session/instructions.h"

#include "subsystems/tov/agent/session/agent_home_texts.h"
#include "subsystems/tov/agent/session/config_text_file.h"
#include "base/fs/file_replace.h"

namespace vantrel::tov {

namespace texts = agent_home_texts;

ErrorOr<void> write_session_instructions(const std::filesystem::path& agents_template,
                                         const std::filesystem::path& session_folder) {
    // A missing template counts as success, and an AGENTS.md left by an earlier run then stays in
    // place.
    if (!path_exists(agents_template)) return {};
    auto text = read_utf8_file(agents_template);
    if (!text) return make_error(texts::failed(texts::read_agents_template, agents_template, std::move(text).error()));
    const auto target = session_folder / "AGENTS.md";
    if (auto written = vantrel::fs::replace_file_contents(target, *text); !written)
        return make_error(texts::failed(texts::write_agents_file, target, std::move(written).error()));
    return {};
}

}  // namespace vantrel::tov
