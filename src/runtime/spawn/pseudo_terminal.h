// Pseudo-terminals for children that run on a terminal of ours: the pair of sides, the size,
// and reading and writing the controlling side. A child gets the other side through
// SpawnSpec::terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "base/error.h"
#include "base/fs/unique_fd.h"

namespace vantrel::process {

struct TerminalSize {
    std::uint16_t rows = 24;
    std::uint16_t cols = 80;
};

struct PseudoTerminal {
    UniqueFd master;      // the controlling side: the child's output is read here, its input written
    UniqueFd child_side;  // what the child gets as its terminal; close it once the child has it
};

// Opens a pair of `size` (pixel sizes 0). Both descriptors are blocking and CLOEXEC; neither
// becomes our controlling terminal.
[[nodiscard]] ErrorOr<PseudoTerminal> open_pseudo_terminal(TerminalSize size);

// Gives the terminal a new size; its foreground process group gets SIGWINCH.
[[nodiscard]] ErrorOr<void> resize_pseudo_terminal(int master, TerminalSize size);

// The terminal's foreground process group (a shell's foreground job); 0 when it has none.
[[nodiscard]] ErrorOr<int> foreground_process_group(int master);

// One read of the child's output into `buffer`, retried when a signal interrupts it. 0 is the
// end of output: a plain end, and EIO, which the controlling side reports once no process
// holds the child side any more. On a non-blocking side it waits (poll) for output.
[[nodiscard]] ErrorOr<std::size_t> read_terminal_output(int master, std::span<std::byte> buffer);

// Writes all of `bytes` (blocking while the terminal's input queue is full).
[[nodiscard]] ErrorOr<void> write_terminal_input(int master, std::span<const std::uint8_t> bytes);

// Makes the descriptor (and so every descriptor of the same open side) non-blocking.
[[nodiscard]] ErrorOr<void> make_non_blocking(int fd);
// One non-blocking write of what fits of `bytes` into the terminal's input queue: how much went
// in, 0 when the queue is full (wait until the side is writable, then write again).
[[nodiscard]] ErrorOr<std::size_t> write_some_terminal_input(int master, std::span<const std::uint8_t> bytes);

}  // namespace vantrel::process
