#include "base/json/plain_parse.h"

#include <charconv>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "base/json/string_scan.h"
#include "base/json/text_positions.h"
#include "base/text/utf8.h"

namespace vantrel::json::detail {

namespace {

class PlainParser {
public:
    explicit PlainParser(std::string_view text)
        : begin_(text.data()), at_(text.data()), end_(text.data() + text.size()), positions_(text) {}

    std::optional<Node> document() {
        auto root = value();
        if (!root) return std::nullopt;
        skip_whitespace();
        if (at_ != end_) return std::nullopt;
        return root;
    }

private:
    // Where the tree places a value that ends just before `end`.
    Position after(const char* end) { return positions_.after(static_cast<std::size_t>(end - begin_)); }

    void skip_whitespace() {
        while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
    }

    bool literal(std::string_view word) {
        if (static_cast<std::size_t>(end_ - at_) < word.size() || std::string_view(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }

    std::optional<Node> value() {
        skip_whitespace();
        if (at_ == end_) return std::nullopt;
        switch (*at_) {
            case '{': return object();
            case '[': return array();
            case '"': {
                auto text = string();
                if (!text) return std::nullopt;
                return Node::string(std::move(*text), after(at_));
            }
            case 't':
                if (!literal("true")) return std::nullopt;
                return Node::boolean(true, after(at_));
            case 'f':
                if (!literal("false")) return std::nullopt;
                return Node::boolean(false, after(at_));
            case 'n':
                if (!literal("null")) return std::nullopt;
                return Node::null(after(at_));
            default: return number();
        }
    }

    std::optional<Node> array() {
        if (depth_ >= max_depth) return std::nullopt;
        ++depth_;
        ++at_;
        // The elements gather on a stack shared by all arrays, so that each array's own vector
        // is made once, of its size.
        const std::size_t first = element_stack_.size();
        skip_whitespace();
        if (at_ != end_ && *at_ == ']') {
            ++at_;
        } else {
            while (true) {
                auto element = value();
                if (!element) return std::nullopt;
                element_stack_.push_back(std::move(*element));
                skip_whitespace();
                if (at_ == end_) return std::nullopt;
                if (*at_ == ']') {
                    ++at_;
                    break;
                }
                if (*at_ != ',') return std::nullopt;
                ++at_;
            }
        }
        --depth_;
        std::vector<Node> elements(std::make_move_iterator(element_stack_.begin() + static_cast<std::ptrdiff_t>(first)),
                                   std::make_move_iterator(element_stack_.end()));
        element_stack_.resize(first);
        return Node::array(std::move(elements), after(at_));
    }

    std::optional<Node> object() {
        if (depth_ >= max_depth) return std::nullopt;
        ++depth_;
        ++at_;
        const std::size_t first = member_stack_.size();
        skip_whitespace();
        if (at_ != end_ && *at_ == '}') {
            ++at_;
        } else {
            while (true) {
                skip_whitespace();
                if (at_ == end_ || *at_ != '"') return std::nullopt;
                auto key = string();
                if (!key) return std::nullopt;
                skip_whitespace();
                if (at_ == end_ || *at_ != ':') return std::nullopt;
                ++at_;
                auto member = value();
                if (!member) return std::nullopt;
                member_stack_.emplace_back(std::move(*key), std::move(*member));
                skip_whitespace();
                if (at_ == end_) return std::nullopt;
                if (*at_ == '}') {
                    ++at_;
                    break;
                }
                if (*at_ != ',') return std::nullopt;
                ++at_;
            }
        }
        --depth_;
        Node::Members members(std::make_move_iterator(member_stack_.begin() + static_cast<std::ptrdiff_t>(first)),
                              std::make_move_iterator(member_stack_.end()));
        member_stack_.resize(first);
        return Node::object(std::move(members), after(at_));
    }

    static int hex_digit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // The four hexadecimal digits after "\u".
    std::optional<std::uint32_t> code_unit() {
        if (end_ - at_ < 4) return std::nullopt;
        std::uint32_t unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hex_digit(at_[i]);
            if (digit < 0) return std::nullopt;
            unit = unit * 16 + static_cast<std::uint32_t>(digit);
        }
        at_ += 4;
        return unit;
    }

    // The escape after a backslash, appended to `out`.
    bool escape(std::string& out) {
        if (at_ == end_) return false;
        const char c = *at_++;
        switch (c) {
            case '"': out.push_back('"'); return true;
            case '\\': out.push_back('\\'); return true;
            case '/': out.push_back('/'); return true;
            case 'b': out.push_back('\b'); return true;
            case 'f': out.push_back('\f'); return true;
            case 'n': out.push_back('\n'); return true;
            case 'r': out.push_back('\r'); return true;
            case 't': out.push_back('\t'); return true;
            case 'u': break;
            default: return false;
        }
        const auto unit = code_unit();
        if (!unit) return false;
        std::uint32_t code = *unit;
        if (code >= 0xDC00 && code <= 0xDFFF) return false;  // a low surrogate alone
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (end_ - at_ < 2 || at_[0] != '\\' || at_[1] != 'u') return false;
            at_ += 2;
            const auto low = code_unit();
            if (!low || *low < 0xDC00 || *low > 0xDFFF) return false;
            code = 0x10000 + ((code - 0xD800) << 10) + (*low - 0xDC00);
        }
        text::append_utf8(out, static_cast<char32_t>(code));
        return true;
    }

    // A string from its opening quote; `at_` ends after the closing one.
    std::optional<std::string> string() {
        ++at_;
        std::string out;
        const char* run = at_;  // bytes taken as they are, not yet appended
        while (true) {
            at_ = skip_plain_ascii(at_, end_);
            if (at_ == end_) return std::nullopt;
            const auto c = static_cast<unsigned char>(*at_);
            if (c >= 0x80) {
                const std::size_t length = utf8_sequence_length(at_, end_);
                if (length == 0) return std::nullopt;
                at_ += length;
                continue;
            }
            out.append(run, at_);
            if (c == '"') {
                ++at_;
                return out;
            }
            if (c != '\\') return std::nullopt;  // a control character
            ++at_;
            if (!escape(out)) return std::nullopt;
            run = at_;
        }
    }

    static bool is_digit(char c) { return c >= '0' && c <= '9'; }

    std::optional<Node> number() {
        const char* start = at_;
        const bool negative = *at_ == '-';
        if (negative) ++at_;
        if (at_ == end_) return std::nullopt;
        if (*at_ == '0') {
            ++at_;
            if (at_ != end_ && is_digit(*at_)) return std::nullopt;  // a leading zero
        } else if (is_digit(*at_)) {
            while (at_ != end_ && is_digit(*at_)) ++at_;
        } else {
            return std::nullopt;
        }
        bool floating = false;
        if (at_ != end_ && *at_ == '.') {
            ++at_;
            if (at_ == end_ || !is_digit(*at_)) return std::nullopt;
            while (at_ != end_ && is_digit(*at_)) ++at_;
            floating = true;
        }
        if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) {
            ++at_;
            if (at_ != end_ && (*at_ == '+' || *at_ == '-')) ++at_;
            if (at_ == end_ || !is_digit(*at_)) return std::nullopt;
            while (at_ != end_ && is_digit(*at_)) ++at_;
            floating = true;
        }
        const Position position = after(at_);
        // A number out of its type's range is the slow reader's to judge.
        if (floating) {
            double value = 0;
            const auto [end, error] = std::from_chars(start, at_, value);
            if (error != std::errc() || end != at_) return std::nullopt;
            return Node::floating(value, position);
        }
        if (negative) {
            std::int64_t value = 0;
            const auto [end, error] = std::from_chars(start, at_, value);
            if (error != std::errc() || end != at_) return std::nullopt;
            // "-0" is the floating point -0.0, as the slow reader gives it.
            if (value == 0) return Node::floating(-0.0, position);
            return Node::integer(value, position);
        }
        std::uint64_t value = 0;
        const auto [end, error] = std::from_chars(start, at_, value);
        if (error != std::errc() || end != at_) return std::nullopt;
        return Node::unsigned_integer(value, position);
    }

    const char* begin_;
    const char* at_;
    const char* end_;
    TextPositions positions_;
    std::size_t depth_ = 0;
    std::vector<Node> element_stack_;
    Node::Members member_stack_;
};

}  // namespace

std::optional<Node> parse_plain(std::string_view text) { return PlainParser(text).document(); }

}  // namespace vantrel::json::detail
