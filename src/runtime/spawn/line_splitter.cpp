#include "runtime/spawn/line_splitter.h"

#include <utility>

namespace vantrel::process {

std::vector<std::string> LineSplitter::feed(std::string_view chunk) {
    std::vector<std::string> lines;
    for (;;) {
        const auto lf = chunk.find('\n');
        if (lf == std::string_view::npos) break;
        partial_.append(chunk.substr(0, lf));
        if (!partial_.empty() && partial_.back() == '\r') partial_.pop_back();
        lines.push_back(std::exchange(partial_, {}));
        chunk.remove_prefix(lf + 1);
    }
    partial_.append(chunk);
    return lines;
}

std::optional<std::string> LineSplitter::finish() {
    if (partial_.empty()) return std::nullopt;
    return std::exchange(partial_, {});
}

}  // namespace vantrel::process
