// Cuts a byte stream into lines: at each LF, dropping one CR right before it. A line
// may span any number of chunks; the last line, without LF, comes out at the end.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::process {

class LineSplitter {
public:
    // Adds the next chunk; returns the lines it completes, without their line ends.
    [[nodiscard]] std::vector<std::string> feed(std::string_view chunk);

    // End of input: the unterminated last line, if there is one (kept as it is, also a
    // trailing CR). The splitter is empty afterwards.
    [[nodiscard]] std::optional<std::string> finish();

private:
    std::string partial_;
};

}  // namespace vantrel::process
