// SIGTERM, SIGHUP and SIGINT end the program with the terminal given back: the handler restores
// the terminal the program opened (raw mode off, normal screen, mouse capture off, cursor shown)
// and then lets the signal end the process as it would have without the handler.
#pragma once

namespace tuiostrel {

// Installs the handlers for the whole process; call once, before the terminal is taken over.
void restore_terminal_on_termination() noexcept;

}  // namespace tuiostrel
