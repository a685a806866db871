// Internal to the JSON parser: the input iterator handed to nlohmann's lexer. It
// records how many bytes the lexer has taken and whether it has asked past the
// end, so SAX events can be given their place in the text.
#pragma once

#include <cstddef>
#include <iterator>

namespace vantrel::json::detail {

struct ReadState {
    const char* begin = nullptr;
    std::size_t consumed = 0;  // bytes handed to the lexer
    bool reached_end = false;  // the lexer asked for a byte past the end
};

class CountingIterator {
 public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    CountingIterator(const char* at, ReadState* state) : at_(at), state_(state) {}

    reference operator*() const { return *at_; }
    CountingIterator& operator++() {
        ++at_;
        state_->consumed = static_cast<std::size_t>(at_ - state_->begin);
        return *this;
    }
    CountingIterator operator++(int) {
        CountingIterator before = *this;
        ++*this;
        return before;
    }
    // The lexer compares its position with the end before each read: equality
    // means it has asked for a byte that is not there.
    friend bool operator==(const CountingIterator& a, const CountingIterator& b) {
        const bool same = a.at_ == b.at_;
        if (same) a.state_->reached_end = true;
        return same;
    }

 private:
    const char* at_;
    ReadState* state_;
};

}  // namespace vantrel::json::detail
