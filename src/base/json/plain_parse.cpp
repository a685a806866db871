/*
 * Reads JSON by recursive descent with one cursor, `at_`, which a reading method leaves just past
 * what it accepted. `document()` reads one value and requires the range to end after it; `value()`
 * picks a method by the first byte, and `array()` and `object()` call it again for what they hold.
 * `skip_value()` and `skip_container()` check the same grammar without building nodes, for values
 * that may stay unread. A failure travels up through the callers as an empty or false result and
 * ends the parse, so the cursor, depth and stacks need no repair after it.
 */
#include "base/json/plain_parse.h"

#include <charconv>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/json/string_scan.h"
#include "base/json/text_positions.h"
#include "base/text/utf8.h"

namespace vantrel::json::detail {

namespace {

// Serves one call of `document()`, as the cursor is not reset. It holds pointers into the text and
// the address of the caller's shared pointer, so both must outlive it. `from` must not exceed
// `to`, and `to` must lie within `document`, since the scans stop only at `end_`.
class PlainParser {
public:
    // Reads bytes [from, to) of `document`; positions count from the document's start. With a
    // shared document, the values that `options` names are checked and left unread.
    PlainParser(std::string_view document, std::size_t from, std::size_t to,
                const std::shared_ptr<const std::string>* shared = nullptr, ParseOptions options = {})
        : begin_(document.data()), at_(document.data() + from), end_(document.data() + to), positions_(document),
          shared_(shared), options_(options) {}

    std::optional<Node> document() {
        auto root = value();
        if (!root) return std::nullopt;
        // Only whitespace may follow the root: `1 ` is accepted, while `1 2` leaves the cursor on
        // the `2` and gives nothing.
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
        // The length is compared first so that no byte past `end_` is read. What follows the word
        // is the caller's to judge: `truex` succeeds here, and the `x` is refused where a comma, a
        // bracket or the end is due.
        if (static_cast<std::size_t>(end_ - at_) < word.size() || std::string_view(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }

    std::optional<Node> value() {
        skip_whitespace();
        if (at_ == end_) return std::nullopt;
        // `depth_` counts the containers open around this value, so an `unread_depth` of 0 names
        // the root and 1 the values directly inside it. Numbers and literals are built whatever
        // their depth.
        if (shared_ && depth_ == options_.unread_depth && (*at_ == '{' || *at_ == '[' || *at_ == '"')) {
            // Checked first; a value too small to leave unread is read again into its tree.
            const char* start = at_;
            if (!skip_value()) return std::nullopt;
            // The size is that of the source bytes, brackets or quotes included: `"ab"` counts as
            // 4.
            if (static_cast<std::size_t>(at_ - start) >= options_.unread_min_bytes) {
                UnreadText text{*shared_, static_cast<std::size_t>(start - begin_), static_cast<std::size_t>(at_ - begin_)};
                return Node::unread(std::move(text), after(at_));
            }
            // A successful skip has put `depth_` back, so moving the cursor is enough to start
            // over. The values inside lie deeper than `unread_depth` and are not checked ahead
            // again, so going back does not multiply with nesting.
            at_ = start;
        }
        switch (*at_) {
            case '{': return object();
            case '[': return array();
            case '"': {
                std::string text;
                if (!string(&text)) return std::nullopt;
                return Node::string(std::move(text), after(at_));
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
            // Bytes that start no value come here too and `number()` refuses them, such as the `]`
            // after the comma in `[1,]`.
            default: return number(true);
        }
    }

    // The value checked as value() checks it, without building anything.
    bool skip_value() {
        // This has to accept exactly what `value()` accepts, because a value left unread gets no
        // other check in this parser. A change to the grammar in one must be made in the other.
        skip_whitespace();
        if (at_ == end_) return false;
        switch (*at_) {
            case '{': return skip_container('}');
            case '[': return skip_container(']');
            case '"': return string(nullptr);
            case 't': return literal("true");
            case 'f': return literal("false");
            case 'n': return literal("null");
            default: return number(false).has_value();
        }
    }

    // An array or object from its opening bracket to `close`, as array() and object() read it.
    bool skip_container(char close) {
        // `depth_` carries on from the containers already being built around this one, so skipping
        // cannot let through a nesting that `array()` and `object()` would refuse.
        if (depth_ >= max_depth) return false;
        ++depth_;
        ++at_;
        skip_whitespace();
        // An empty container is recognised only here, before the loop. After a comma another value
        // or key is required, so `[1,]` and `{"a":1,}` fail.
        if (at_ != end_ && *at_ == close) {
            ++at_;
        } else {
            while (true) {
                if (close == '}') {
                    skip_whitespace();
                    if (at_ == end_ || *at_ != '"' || !string(nullptr)) return false;
                    skip_whitespace();
                    if (at_ == end_ || *at_ != ':') return false;
                    ++at_;
                }
                if (!skip_value()) return false;
                skip_whitespace();
                if (at_ == end_) return false;
                if (*at_ == close) {
                    ++at_;
                    break;
                }
                if (*at_ != ',') return false;
                ++at_;
            }
        }
        --depth_;
        return true;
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
        // In `[7,[1,2]]` the outer array has `first` 0 and the inner one 1. The inner array moves
        // out entries 1 and 2 and cuts the stack back to size 1; the outer one then pushes the
        // finished inner array as entry 1.
        std::vector<Node> elements(std::make_move_iterator(element_stack_.begin() + static_cast<std::ptrdiff_t>(first)),
                                   std::make_move_iterator(element_stack_.end()));
        // The moved-from nodes must go, or the enclosing array would take them for elements of its
        // own.
        element_stack_.resize(first);
        return Node::array(std::move(elements), after(at_));
    }

    std::optional<Node> object() {
        if (depth_ >= max_depth) return std::nullopt;
        ++depth_;
        ++at_;
        // Nested objects share this stack as arrays share theirs; this object's members start at
        // `first`.
        const std::size_t first = member_stack_.size();
        skip_whitespace();
        if (at_ != end_ && *at_ == '}') {
            ++at_;
        } else {
            while (true) {
                skip_whitespace();
                if (at_ == end_ || *at_ != '"') return std::nullopt;
                // The key waits in a local until its value is read, because objects inside that
                // value add and remove entries on `member_stack_` meanwhile. Keys are not
                // compared, so a repeated key goes to `Node::object` twice, in text order.
                std::string key;
                if (!string(&key)) return std::nullopt;
                skip_whitespace();
                if (at_ == end_ || *at_ != ':') return std::nullopt;
                ++at_;
                auto member = value();
                if (!member) return std::nullopt;
                member_stack_.emplace_back(std::move(key), std::move(*member));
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
        // The cursor moves only once all four digits are good. For `00e9` the unit goes 0, 0, 14
        // and then 14 * 16 + 9 = 233, which is 0xE9.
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

    // The escape after a backslash, appended to `out` (checked only, when null).
    bool escape(std::string* out) {
        if (at_ == end_) return false;
        const char c = *at_++;
        // Zero marks an escape that is not a single character. None of the short escapes yields a
        // zero byte, so only `u` gets past the test below to the hex digits.
        char plain = 0;
        switch (c) {
            case '"': plain = '"'; break;
            case '\\': plain = '\\'; break;
            case '/': plain = '/'; break;
            case 'b': plain = '\b'; break;
            case 'f': plain = '\f'; break;
            case 'n': plain = '\n'; break;
            case 'r': plain = '\r'; break;
            case 't': plain = '\t'; break;
            case 'u': break;
            default: return false;
        }
        if (plain != 0) {
            if (out) out->push_back(plain);
            return true;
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
        if (out) text::append_utf8(*out, static_cast<char32_t>(code));
        return true;
    }

    // A string from its opening quote into `out` (checked only, when null); `at_` ends after
    // the closing quote.
    bool string(std::string* out) {
        ++at_;
        const char* run = at_;  // bytes taken as they are, not yet appended
        while (true) {
            at_ = skip_plain_ascii(at_, end_);
            if (at_ == end_) return false;
            const auto c = static_cast<unsigned char>(*at_);
            if (c >= 0x80) {
                // A well-formed sequence stays part of the current run and is copied with the
                // ASCII around it. A length of 0 covers both malformed and cut-off sequences.
                const std::size_t length = utf8_sequence_length(at_, end_);
                if (length == 0) return false;
                at_ += length;
                continue;
            }
            // For `a\nb` written with an escape, this appends `a`, `escape()` appends the line
            // break, and the closing quote brings `b`. `run` restarts behind the escape so that
            // its source bytes are not copied as well.
            if (out) out->append(run, at_);
            if (c == '"') {
                ++at_;
                return true;
            }
            if (c != '\\') return false;  // a control character
            ++at_;
            if (!escape(out)) return false;
            run = at_;
        }
    }

    static bool is_digit(char c) { return c >= '0' && c <= '9'; }

    // A number, as a node when `build` (a null node otherwise).
    std::optional<Node> number(bool build) {
        // Needs a byte under the cursor. The grammar is walked by hand first because `from_chars`
        // alone would take forms that JSON forbids, such as `01` or `1.`.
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
        // A number out of its type's range is the slow reader's to judge.
        if (floating) {
            double value = 0;
            // The conversion runs even when nothing is built, so `1e999` makes a skip fail too
            // instead of staying hidden in an unread value.
            const auto [end, error] = std::from_chars(start, at_, value);
            if (error != std::errc() || end != at_) return std::nullopt;
            return build ? Node::floating(value, after(at_)) : Node();
        }
        if (negative) {
            std::int64_t value = 0;
            const auto [end, error] = std::from_chars(start, at_, value);
            if (error != std::errc() || end != at_) return std::nullopt;
            if (!build) return Node();
            // "-0" is the floating point -0.0, as the slow reader gives it.
            if (value == 0) return Node::floating(-0.0, after(at_));
            return Node::integer(value, after(at_));
        }
        // Numbers without a minus sign use the full unsigned range: 18446744073709551615 is read,
        // and 18446744073709551616 gives nothing.
        std::uint64_t value = 0;
        const auto [end, error] = std::from_chars(start, at_, value);
        if (error != std::errc() || end != at_) return std::nullopt;
        return build ? Node::unsigned_integer(value, after(at_)) : Node();
    }

    // The start of the whole document, not of the range being read; positions and the offsets of
    // unread values are measured from it.
    const char* begin_;
    const char* at_;
    const char* end_;
    TextPositions positions_;
    // Null when the text is not shared, and then no value is left unread, whatever `options_`
    // says.
    const std::shared_ptr<const std::string>* shared_;
    ParseOptions options_;
    // Containers open around the cursor, whether they are being built or skipped.
    std::size_t depth_ = 0;
    std::vector<Node> element_stack_;
    Node::Members member_stack_;
};

}  // namespace

std::optional<Node> parse_plain(std::string_view text) { return PlainParser(text, 0, text.size()).document(); }

std::optional<Node> parse_plain(std::string_view document, std::size_t from, std::size_t to) {
    return PlainParser(document, from, to).document();
}

// The parser keeps the address of `text`, which is enough because it is destroyed before this call
// returns.
std::optional<Node> parse_plain(const std::shared_ptr<const std::string>& text, ParseOptions options) {
    return PlainParser(*text, 0, text->size(), &text, options).document();
}

}  // namespace vantrel::json::detail
