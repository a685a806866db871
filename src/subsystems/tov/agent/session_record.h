// Where agent sessions keep their folders: one session folder per client origin under the
// session root, each with the agent's home ".codex" and its "artifacts".
#pragma once

#include <filesystem>

namespace vantrel::tov {

// <data home>/Vantrel/ai, worked out anew on every call.
std::filesystem::path agent_session_root();
// <session folder>/.codex/artifacts
std::filesystem::path session_artifacts_folder(const std::filesystem::path& session_folder);

}  // namespace vantrel::tov
