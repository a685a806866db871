// The two threads of each session: the output reader, which sends each read of at most 8192
// bytes as one "data" event, in order, until the output ends, and reads only while fewer than
// output_chunks_in_flight of its events wait to be taken (output_credit.h); and the exit waiter, which
// publishes how the child ended, removes the session from the table and sends "exit" (or
// "error"). Both are detached and own what they use.
#pragma once

#include <memory>

#include "base/error.h"
#include "base/fs/unique_fd.h"
#include "runtime/spawn/child.h"
#include "runtime/watch.h"
#include "sdk/terminal/session_table.h"

namespace vantrel::sdk::terminal {

inline constexpr std::size_t output_chunk_size = 8192;

// The code an "exit" event reports: the child's own status, or 1 when a signal ended it.
[[nodiscard]] std::uint32_t exit_code(const vantrel::process::ExitStatus& status);

// Errors: the system's text when no thread could be started.
ErrorOr<void> start_output_reader(std::shared_ptr<const SessionTable> table, SessionLabel label, UniqueFd output);
ErrorOr<void> start_exit_waiter(std::shared_ptr<SessionTable> table, SessionLabel label,
                                std::shared_ptr<vantrel::process::Child> child, rt::WatchSender<TerminalExitState> exit_state);

}  // namespace vantrel::sdk::terminal
