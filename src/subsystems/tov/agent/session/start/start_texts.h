// The messages of a session's start, shared by its steps and their tests.
#pragma once

#include <chrono>
#include <string_view>

#include "base/log/log.h"

namespace vantrel::tov::start_texts {

inline constexpr log::Category kSessionLog{"vantrel::tov::agent::session"};

// The init message.
inline constexpr std::string_view closed_before_init = "agent websocket closed before init message was received";
inline constexpr std::string_view receive_init = "failed to receive websocket init message";
inline constexpr std::string_view parse_init = "failed to parse agent init message";
inline constexpr std::string_view init_type = "expected first agent websocket message to be type=init";
inline constexpr std::string_view binary_before_init =
    "Binary websocket frames are not supported. Send a text init message instead.";

// The workspace; each {} is a folder or file in display form.
inline constexpr std::string_view resolve_home = "failed to resolve HOME for Codex config";
inline constexpr std::string_view read_default_config = "failed to read default Codex config template {}";
inline constexpr std::string_view write_config = "failed to write Codex config {}";
inline constexpr std::string_view create_codex_home = "failed to create Codex home directory {}";
inline constexpr std::string_view create_session_root = "failed to create session root directory {}";
inline constexpr std::string_view create_history = "failed to create session history directory {}";
inline constexpr std::string_view create_artifacts = "failed to create session artifacts directory {}";

// The start-up exchange with the agent program.
inline constexpr std::string_view shutdown_during_bootstrap = "agent session shutdown during bootstrap";
inline constexpr std::string_view bootstrap_timed_out =
    "timed out waiting for codex-app-server to create a thread; check whether configured MCP servers start "
    "cleanly and avoid writing logs to stdout";

}  // namespace vantrel::tov::start_texts
