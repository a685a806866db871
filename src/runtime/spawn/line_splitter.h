// Cuts a byte stream into lines: at each LF, dropping one CR right before it. A line
// may span any number of chunks; the last line, without LF, comes out at the end.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::process {

class LineSplitter {
public:
    // Adds the next bytes of the stream.
    void append(std::string_view bytes);

    // The next complete line, without its line end; nothing until one is complete.
    [[nodiscard]] std::optional<std::string> next_line();
    [[nodiscard]] bool has_line() const;

    // How many bytes are held that no complete line has taken yet.
    [[nodiscard]] std::size_t size() const { return data_.size() - start_; }

    // Adds the next chunk; returns the lines it completes, without their line ends.
    [[nodiscard]] std::vector<std::string> feed(std::string_view chunk);

    // End of input: the unterminated last line, if there is one (kept as it is, also a
    // trailing CR). The splitter is empty afterwards.
    [[nodiscard]] std::optional<std::string> finish();

private:
    // The stream's bytes from `start_` on are not handed out yet.
    std::string data_;
    std::size_t start_ = 0;
};

}  // namespace vantrel::process
