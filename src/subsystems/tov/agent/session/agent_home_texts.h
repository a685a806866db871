// The messages of the agent home preparation, shared by its steps and their tests. Each {} is a
// path in display form unless its comment says otherwise.
#pragma once

#include <filesystem>
#include <string_view>

#include <fmt/format.h>

#include "base/error.h"
#include "base/log/log.h"
#include "subsystems/tov/agent/session/config_text_file.h"

namespace vantrel::tov::agent_home_texts {

// Being inline, this is one object shared by all the sources that include the header, not a copy
// in each.
inline constexpr log::Category kAgentHomeLog{"vantrel::tov::agent::home"};

// The message with the path filled in, and the failure that caused it.
inline Error failed(std::string_view message, const std::filesystem::path& path, Error cause) {
    // fmt::runtime is needed because the message is a parameter, which also means its placeholders
    // are not checked at compile time. Exactly one path is supplied: create_home with a path
    // displayed as /s/.codex gives "failed to create config directory /s/.codex". A message with
    // two placeholders would make fmt throw, and one with none would silently drop the path. So
    // read_skill_entry and extract_skill_file need their own formatting call with both values.
    return Error(fmt::format(fmt::runtime(message), path_display(path)), std::move(cause));
}

// The text is a format string, so a literal brace added to any message that gets formatted must be
// doubled.
inline constexpr std::string_view create_home = "failed to create config directory {}";

// Login state files.
inline constexpr std::string_view read_key_template = "failed to read OpenAI API key template {}";
inline constexpr std::string_view create_key_file = "failed to create OpenAI API key file {}";
inline constexpr std::string_view read_login_template = "failed to read login template {}";
inline constexpr std::string_view create_login_file = "failed to create login file {}";
// Unlike the other login file messages this has no placeholder, so a path given to failed() would
// not show up in it.
inline constexpr std::string_view create_chatgpt_file = "failed to create ChatGPT login file";
// What the login file holds when the API-key login is preselected.
inline constexpr std::string_view api_key_login = "apiKey";

// Skills.
inline constexpr std::string_view create_skills_folder = "failed to create session skills directory {}";
inline constexpr std::string_view list_skills = "failed to read bundled skills directory {}";
// The placeholder is the folder being listed; the entry that could not be read is not named.
inline constexpr std::string_view list_skills_entry = "failed to read bundled skills entry in {}";
inline constexpr std::string_view clear_skill_folder = "failed to clear existing session skill directory {}";
inline constexpr std::string_view remove_skill_file = "failed to remove existing session skill file {}";
inline constexpr std::string_view create_skill_folder = "failed to create session skill directory {}";
inline constexpr std::string_view open_skill_archive = "failed to open skill archive {}";
inline constexpr std::string_view read_skill_archive = "failed to read skill archive {}";
// The entry's index, then the archive.
inline constexpr std::string_view read_skill_entry = "failed to read entry {} from skill archive {}";
// Only the archive is named; the invalid entry path itself does not appear in the text.
inline constexpr std::string_view invalid_skill_entry = "skill archive {} contains an invalid entry path";
inline constexpr std::string_view unpack_skill_archive = "failed to unpack skill archive {}";
inline constexpr std::string_view create_extracted_folder = "failed to create extracted skill directory {}";
inline constexpr std::string_view create_extracted_parent = "failed to create extracted skill parent directory {}";
inline constexpr std::string_view create_extracted_file = "failed to create extracted skill file {}";
// The unpacked file, then the archive.
inline constexpr std::string_view extract_skill_file = "failed to extract skill file {} from {}";
// A fixed text without a placeholder, so the archive concerned can only be told apart by what is
// logged beside it.
inline constexpr std::string_view skill_name_refused = "skipping a skill archive whose name is no folder name";

// Agent configuration.
inline constexpr std::string_view read_config_template = "failed to read config template {}";
// This message and the next are worded as notices that work goes on, whereas the two resolve
// messages after them report failures and take a path.
inline constexpr std::string_view mcp_dir_missing = "MCP directory missing; continuing with unresolved path in agent config";
inline constexpr std::string_view mcp_bin_missing = "MCP binary missing; continuing with unresolved path in agent config";
inline constexpr std::string_view resolve_mcp_dir = "failed to resolve MCP directory {}";
inline constexpr std::string_view resolve_mcp_bin = "failed to resolve MCP binary {}";
inline constexpr std::string_view preparing_config = "preparing session config with MCP paths";
inline constexpr std::string_view parse_rendered_config = "failed to parse rendered session config template {} as TOML";
// Neither this message nor the next has a placeholder, so they do not tell which file held the
// value.
inline constexpr std::string_view stored_root_not_object = "session config root was not a TOML object";
inline constexpr std::string_view stored_servers_not_object = "mcp_servers config was not a TOML object";

// Instructions and command rules.
inline constexpr std::string_view read_agents_template = "failed to read AGENTS template {}";
inline constexpr std::string_view write_agents_file = "failed to write session AGENTS file {}";
inline constexpr std::string_view create_rules_folder = "failed to create rules directory {}";
inline constexpr std::string_view read_rules_template = "failed to read rules template {}";
inline constexpr std::string_view write_rules_file = "failed to write session rules file {}";
// Reading, updating and writing the rules file have separate messages, so the text alone shows
// which operation failed on the same path.
inline constexpr std::string_view read_rules_file = "failed to read session rules file {}";
inline constexpr std::string_view update_rules_file = "failed to update session rules file {}";

}  // namespace vantrel::tov::agent_home_texts
