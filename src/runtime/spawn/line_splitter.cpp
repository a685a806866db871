#include "runtime/spawn/line_splitter.h"

#include <utility>

namespace vantrel::process {

void LineSplitter::append(std::string_view bytes) {
    // What was handed out is dropped once it is most of the buffer, so each byte moves a
    // bounded number of times however many lines a chunk holds.
    if (start_ > 0 && start_ >= data_.size() / 2) {
        data_.erase(0, start_);
        start_ = 0;
    }
    data_.append(bytes);
}

std::optional<std::string> LineSplitter::next_line() {
    const auto lf = data_.find('\n', start_);
    if (lf == std::string::npos) return std::nullopt;
    std::size_t end = lf;
    if (end > start_ && data_[end - 1] == '\r') --end;
    std::string line = data_.substr(start_, end - start_);
    start_ = lf + 1;
    if (start_ == data_.size()) {
        data_.clear();
        start_ = 0;
    }
    return line;
}

bool LineSplitter::has_line() const { return data_.find('\n', start_) != std::string::npos; }

std::vector<std::string> LineSplitter::feed(std::string_view chunk) {
    append(chunk);
    std::vector<std::string> lines;
    while (auto line = next_line()) lines.push_back(std::move(*line));
    return lines;
}

std::optional<std::string> LineSplitter::finish() {
    if (size() == 0) return std::nullopt;
    std::string last = data_.substr(start_);
    data_.clear();
    start_ = 0;
    return last;
}

}  // namespace vantrel::process
