/*
 * Answers pages and the set-up step from the same stored arguments: the page script calls the
 * command, and its handler finds the managed CommandLine and parses through it.
 */
#include "main/command_line_plugin.h"

#include "shell/dispatch/command_row.h"
#include "main/client_arguments.h"
#include "main/client_capability.h"

namespace vantrel::client {
namespace {

constexpr dispatch::CallerRule capability_pages{capability_windows};

dispatch::Reply cli_matches(const dispatch::CommandCall& call) {
    const auto line = TRY(call.service<CommandLine>("command line"));
    return TRY(line->matches());
}

constexpr dispatch::CommandRow rows[] = {
    dispatch::command<&cli_matches>("cli|cli_matches", capability_pages),
};

// The script leaves at once in a subframe, on another scheme, without the shell's interface or
// when already installed, so running it twice does no harm.
constexpr std::string_view page_interface = R"js((function () {
  'use strict';
  const api = window.__VANTREL__;
  if (window.top !== window || location.protocol !== 'vantrel-app:' || !api || window.__VANTREL_CLI__) return;
  const cli = Object.freeze({ getMatches: function () { return api.core.invoke('cli|cli_matches'); } });
  Object.defineProperty(window, '__VANTREL_CLI__', { value: cli, enumerable: true });
})();
)js";

}  // namespace

std::span<const dispatch::CommandRow> command_line_commands() { return rows; }

// Nothing is cached: each call parses the arguments again.
ErrorOr<json::OrderedValue> CommandLine::matches() const { return command_line_matches(args_); }

std::string_view command_line_page_script() { return page_interface; }

}  // namespace vantrel::client
