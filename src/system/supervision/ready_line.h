// Finds the ready line in a child's stdout, chunk by chunk.
#pragma once

#include <string>
#include <string_view>

#include "runtime/spawn/line_splitter.h"
#include "system/supervision/process_description.h"

namespace vantrel::system {

// Whether one complete line (line ends already removed) is the ready line of a
// StdoutLine or JsonEvent rule. Immediate never matches a line.
[[nodiscard]] bool is_ready_line(const Readiness& readiness, std::string_view line);

// Collects stdout chunks into lines. The buffer grows without limit until a line feed
// comes; a line is tested once, with every trailing CR and LF removed.
class ReadyLineScanner {
public:
    explicit ReadyLineScanner(Readiness readiness) : readiness_(std::move(readiness)) {}

    // True when a line completed by `chunk` is the ready line. Lines after it are left
    // unexamined.
    [[nodiscard]] bool feed(std::string_view chunk);

private:
    Readiness readiness_;
    process::LineSplitter lines_;
};

}  // namespace vantrel::system
