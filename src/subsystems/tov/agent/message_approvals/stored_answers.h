// Looking up the answers a session remembers, and what the page is told about them: the
// remembered choice shown in a request's "_bridge" annotation.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "subsystems/tov/agent/session_record.h"

namespace vantrel::tov {

inline constexpr std::string_view kAcceptForSession = "acceptForSession";

// The first remembered decision for the scope key; null when there is none.
[[nodiscard]] const StoredCommandDecision* first_command_decision(const StoredAnswers& stored,
                                                                  std::string_view scope_key);
// The first remembered elicitation answer for the scope key and mode; null when there is none.
[[nodiscard]] const StoredElicitationAnswer* first_elicitation_answer(const StoredAnswers& stored,
                                                                      std::string_view scope_key,
                                                                      std::string_view mode);

// "acceptForSession" when the first decision remembered for the key is that; else nothing.
[[nodiscard]] std::optional<std::string> remembered_command_choice(const StoredAnswers& stored,
                                                                   std::string_view scope_key);
// The persist option of the first answer remembered for the key and mode.
[[nodiscard]] std::optional<std::string> remembered_elicitation_choice(const StoredAnswers& stored,
                                                                       std::string_view scope_key,
                                                                       std::string_view mode);

}  // namespace vantrel::tov
