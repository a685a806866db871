/*
 * Looks for the syntax error at a point in a text, given what was due there. `after()` checks the
 * punctuation that belongs to the expected item and then hands over to `value()` or `key()`;
 * `key()` comes back to `after()` for the colon and the value behind it. The scans advance one
 * shared index, `i_`, and return a message with an offset, or nothing when they find no fault.
 * They go no further than one key and its value, so the starting point has to be close to the
 * error.
 */
#include "base/json/syntax_fault.h"

#include "base/json/messages.h"
#include "base/text/hex.h"
#include "base/text/utf8.h"

namespace vantrel::json::detail {

namespace {

using Fault = std::optional<SyntaxFault>;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

class Scanner {
 public:
    Scanner(std::string_view text, std::size_t from) : text_(text), i_(from) {}

    Fault after(Expecting expecting) {
        skip_space();
        switch (expecting) {
            case Expecting::value: return value();
            case Expecting::end:
                if (at_end()) return std::nullopt;
                return peek_fault(messages::trailing_characters);
            // A `]` is fine here because the list may be empty, while after a comma it is a fault
            // of its own.
            case Expecting::first_element:
                if (at_end()) return eof_fault(messages::eof_list);
                if (peek() == ']') return std::nullopt;
                return value();
            case Expecting::next_element:
                if (at_end()) return eof_fault(messages::eof_list);
                if (peek() == ']') return std::nullopt;
                if (peek() != ',') return peek_fault(messages::expected_comma_or_bracket);
                // In `[1,]` scanned from index 2, the comma is passed and the `]` at index 3 gives
                // `trailing_comma` with offset 4. If the text ends after the comma, `value()`
                // reports the missing value.
                ++i_;
                skip_space();
                if (!at_end() && peek() == ']') return peek_fault(messages::trailing_comma);
                return value();
            case Expecting::first_key:
                if (at_end()) return eof_fault(messages::eof_object);
                if (peek() == '}') return std::nullopt;
                return key();
            case Expecting::colon:
                if (at_end()) return eof_fault(messages::eof_object);
                if (peek() != ':') return peek_fault(messages::expected_colon);
                ++i_;
                skip_space();
                return value();
            case Expecting::next_member:
                if (at_end()) return eof_fault(messages::eof_object);
                if (peek() == '}') return std::nullopt;
                if (peek() != ',') return peek_fault(messages::expected_comma_or_brace);
                ++i_;
                skip_space();
                // This test has to precede `key()`, which looks at a byte without checking for the
                // end. An end after the comma is reported as `eof_value`, one before it as
                // `eof_object`.
                if (at_end()) return eof_fault(messages::eof_value);
                if (peek() == '}') return peek_fault(messages::trailing_comma);
                return key();
        }
        return std::nullopt;
    }

 private:
    // Must be false before any `peek()`, which indexes the text unchecked. The comparison also
    // holds for a starting offset beyond the text.
    bool at_end() const { return i_ >= text_.size(); }
    char peek() const { return text_[i_]; }
    void skip_space() {
        while (!at_end() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++i_;
    }
    // A fault at the byte looked at (it counts as read), or at the end of the text.
    Fault peek_fault(std::string_view message) const { return SyntaxFault{message, i_ + 1}; }
    // No byte is at fault here, so the offset is the size alone: 2 for `[1`, the same as for a bad
    // byte at index 1.
    Fault eof_fault(std::string_view message) const { return SyntaxFault{message, text_.size()}; }

    Fault key() {
        if (peek() != '"') return peek_fault(messages::key_must_be_a_string);
        if (Fault fault = string()) return fault;
        // The key itself is sound, so the search goes on with the colon and the value.
        return after(Expecting::colon);
    }

    Fault value() {
        if (at_end()) return eof_fault(messages::eof_value);
        switch (peek()) {
            case '"': return string();
            case 't': return literal("true");
            case 'f': return literal("false");
            case 'n': return literal("null");
            case '-': return number();
            default: break;
        }
        if (is_digit(peek())) return number();
        // `[` and `{` always open a value the parser accepts.
        return peek_fault(messages::expected_value);
    }

    Fault literal(std::string_view word) {
        // `value()` has already matched the first byte, so comparing starts at the second. A text
        // `trux` faults at the `x` with offset 4, while `tru` faults at its end.
        ++i_;
        for (std::size_t k = 1; k < word.size(); ++k, ++i_) {
            if (at_end()) return eof_fault(messages::eof_value);
            if (peek() != word[k]) return peek_fault(messages::expected_ident);
        }
        return std::nullopt;
    }

    Fault number() {
        // Unlike the other scans, this one returns a fault on every path, so it must be called
        // only for a number that was refused.
        if (peek() == '-') ++i_;
        if (at_end()) return eof_fault(messages::eof_value);
        const char first = peek();
        if (first == '0') {
            ++i_;
            if (!at_end() && is_digit(peek())) return peek_fault(messages::invalid_number);
        } else if (is_digit(first)) {
            while (!at_end() && is_digit(peek())) ++i_;
        } else {
            return peek_fault(messages::invalid_number);
        }
        if (!at_end() && peek() == '.') {
            ++i_;
            if (at_end()) return eof_fault(messages::eof_value);
            if (!is_digit(peek())) return peek_fault(messages::invalid_number);
            while (!at_end() && is_digit(peek())) ++i_;
        }
        if (!at_end() && (peek() == 'e' || peek() == 'E')) {
            ++i_;
            if (!at_end() && (peek() == '+' || peek() == '-')) ++i_;
            if (at_end()) return eof_fault(messages::eof_value);
            if (!is_digit(peek())) return peek_fault(messages::invalid_number);
            while (!at_end() && is_digit(peek())) ++i_;
        }
        // Well formed: the parser refused it only because it does not fit a double.
        return SyntaxFault{messages::number_out_of_range, i_};
    }

    // Four hex digits after `\u`; -1 with the fault set when they are not there.
    int hex_escape(Fault& fault) {
        // Room is checked before the digits, so with fewer than four bytes left the string counts
        // as cut off, even if one of those bytes is no hex digit.
        if (i_ + 4 > text_.size()) {
            fault = eof_fault(messages::eof_string);
            return -1;
        }
        int code = 0;
        for (int k = 0; k < 4; ++k, ++i_) {
            const int digit = text::hex_digit_value(peek());
            if (digit < 0) {
                fault = peek_fault(messages::invalid_escape);
                return -1;
            }
            // Four digits give at most 0xFFFF, which leaves negative results free to mean failure.
            code = code * 16 + digit;
        }
        return code;
    }

    Fault escape() {
        if (at_end()) return eof_fault(messages::eof_string);
        const char c = peek();
        switch (c) {
            case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't':
                ++i_;
                return std::nullopt;
            case 'u': break;
            default: return peek_fault(messages::invalid_escape);
        }
        ++i_;
        Fault fault;
        const int code = hex_escape(fault);
        if (code < 0) return fault;
        // `i_` is already past the four digits, so the offset is that of the last digit, counted
        // as read.
        if (code >= 0xdc00 && code <= 0xdfff) return SyntaxFault{messages::lone_leading_surrogate, i_};
        if (code < 0xd800 || code > 0xdbff) return std::nullopt;
        // A leading surrogate must be followed by `\u` and a trailing one.
        for (char expected : {'\\', 'u'}) {
            if (at_end()) return eof_fault(messages::eof_string);
            if (peek() != expected) return peek_fault(messages::unexpected_end_of_hex_escape);
            ++i_;
        }
        const int trailing = hex_escape(fault);
        if (trailing < 0) return fault;
        if (trailing < 0xdc00 || trailing > 0xdfff) return SyntaxFault{messages::lone_leading_surrogate, i_};
        return std::nullopt;
    }

    // Escapes and control characters are checked as they come; UTF-8 once the
    // string is closed.
    Fault string() {
        const std::size_t start = ++i_;
        while (true) {
            if (at_end()) return eof_fault(messages::eof_string);
            const auto c = static_cast<unsigned char>(peek());
            if (c == '"') {
                const std::string_view body = text_.substr(start, i_ - start);
                ++i_;
                // The offset includes the closing quote. Because this check comes last, a control
                // character or bad escape is reported ahead of malformed UTF-8 earlier in the same
                // string, and an unclosed string is reported as cut off.
                if (!text::is_valid_utf8(body)) return SyntaxFault{messages::invalid_unicode_code_point, i_};
                return std::nullopt;
            }
            if (c == '\\') {
                ++i_;
                if (Fault fault = escape()) return fault;
                continue;
            }
            if (c < 0x20) return peek_fault(messages::control_character);
            ++i_;
        }
    }

    std::string_view text_;
    std::size_t i_;
};

}  // namespace

// `from` and `expecting` must agree: for `Expecting::colon`, `from` lies behind the key's closing
// quote, and for `Expecting::next_element` behind the previous element. Whitespace at that point
// is skipped.
std::optional<SyntaxFault> find_syntax_fault(std::string_view text, std::size_t from, Expecting expecting) {
    return Scanner(text, from).after(expecting);
}

}  // namespace vantrel::json::detail
