#include "subsystems/tov/agent/session_record.h"

#include "base/paths/xdg.h"

namespace vantrel::tov {

std::filesystem::path agent_session_root() { return paths::data_home() / "Vantrel" / "ai"; }

std::filesystem::path session_artifacts_folder(const std::filesystem::path& session_folder) {
    return session_folder / ".codex" / "artifacts";
}

}  // namespace vantrel::tov
