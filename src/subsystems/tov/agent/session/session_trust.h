// The entry of the agent configuration file that marks the session folder as a trusted project:
//     [projects."<session folder>"]
//     trust_level = "trusted"
// It is kept by editing the file's text, so everything else in the file stays as it is.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace vantrel::tov {

// `[projects."<folder>"]`, the folder written as the configuration writer writes keys (a TOML
// basic string), so the header is found again in a file that was stored since.
std::string session_trust_header(const std::filesystem::path& session_folder);

// The text with the trust line under `header`, or nothing when it is there already. A header
// already in the text gets the line at the end of its table (before the next line that starts
// with "["); otherwise the header and the line are appended after a blank line (a text of only
// white space gets them without the blank line).
std::optional<std::string> with_session_trust(std::string_view text, std::string_view header);

// Puts the trust entry of the session folder into <session>/.codex/config.toml, writing the
// file only when its text changes. Fails with "failed to read Codex config <file>" or
// "failed to write Codex config <file>", the system's error as the cause.
ErrorOr<void> ensure_session_trust(const std::filesystem::path& session_folder);

}  // namespace vantrel::tov
