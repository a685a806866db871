// Starting a session (blocking; run on the blocking pool): the checks of the request, the
// pseudo-terminal, the child (the default shell or a program of the package), the table entry,
// and the session's reader and waiter. The first failure is the answer and nothing of the
// session remains: a child that was started is killed and reaped.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "packages/registry/application_package_registry.h"
#include "sdk/terminal/session_table.h"

namespace vantrel::sdk::terminal {

struct TerminalStartRequest {
    std::string command;  // a program of the package; blank: the default shell
    std::vector<std::string> args;
    std::string terminal_key;  // echoed in every event of the session
    std::uint16_t cols = 0;
    std::uint16_t rows = 0;
};

// The exit text of a default shell's session.
inline constexpr std::string_view shell_exit_text = "exit\r";

// The new session's terminal id.
[[nodiscard]] ErrorOr<std::uint64_t> start_terminal_session(const std::shared_ptr<SessionTable>& table,
                                                            const packages::ApplicationPackageRegistry& registry,
                                                            const std::string& application_id,
                                                            const TerminalStartRequest& request);

}  // namespace vantrel::sdk::terminal
