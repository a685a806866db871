#include "sdk/storage/stored_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#include "base/json/string_scan.h"
#include "base/text/utf8.h"

namespace vantrel::sdk::storage {

namespace {

constexpr int indent_step = 2;
constexpr std::size_t flush_at = 256 * 1024;

// The JSON writer's escape of a control character, '"' or '\\'.
void append_escape(std::string& out, unsigned char byte) {
    static constexpr char hex[] = "0123456789abcdef";
    switch (byte) {
        case '"': out += "\\\""; return;
        case '\\': out += "\\\\"; return;
        case '\b': out += "\\b"; return;
        case '\f': out += "\\f"; return;
        case '\n': out += "\\n"; return;
        case '\r': out += "\\r"; return;
        case '\t': out += "\\t"; return;
        default: {
            const char escaped[6] = {'\\', 'u', '0', '0', hex[byte >> 4], hex[byte & 0x0f]};
            out.append(escaped, sizeof escaped);
        }
    }
}

class PrettyWriter {
public:
    PrettyWriter(std::string& out, const StoredTextSink* sink) : out_(out), sink_(sink) {}

    // The whole value, then what is left in the buffer handed to the sink.
    bool document(const json::Node& node) {
        value(node, 0);
        if (sink_ && ok_ && !out_.empty()) ok_ = (*sink_)(out_);
        return ok_;
    }

private:
    void value(const json::Node& node, std::size_t depth) {
        switch (node.kind()) {
            case json::Node::Kind::null: out_ += "null"; return;
            case json::Node::Kind::boolean: out_ += node.as_bool() ? "true" : "false"; return;
            case json::Node::Kind::integer: integer(node.as_int()); return;
            case json::Node::Kind::unsigned_integer: integer(node.as_uint()); return;
            case json::Node::Kind::floating: floating(node.as_double()); return;
            case json::Node::Kind::string: string(node.as_string()); return;
            case json::Node::Kind::array: array(node.elements(), depth); return;
            case json::Node::Kind::object: object(node.members(), depth); return;
            case json::Node::Kind::unread: {
                // Not where a call's reader leaves values unread; read whole, for completeness.
                const auto tree = node.read();
                if (tree) value(*tree, depth);
                return;
            }
        }
    }

    template <class Integer>
    void integer(Integer number) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
        out_.append(digits, end);
    }

    // The JSON writer's own form of a double (shortest round trip, "1.0" for whole numbers).
    void floating(double number) { out_ += json::Value(number).dump(); }

    void string(std::string_view text) {
        const std::size_t start = out_.size();
        out_.push_back('"');
        const char* at = text.data();
        const char* const end = at + text.size();
        while (true) {
            const char* plain = at;
            at = json::skip_plain_ascii(at, end);
            out_.append(plain, at);
            if (at == end) break;
            const auto byte = static_cast<unsigned char>(*at);
            if (byte >= 0x80) {
                const std::size_t length = json::utf8_sequence_length(at, end);
                if (length == 0) {
                    // The writer's replacement of invalid sequences, for the rare string that has
                    // them.
                    out_.resize(start);
                    out_ += json::Value(std::string(text)).dump(-1, ' ', false, json::Value::error_handler_t::replace);
                    return;
                }
                out_.append(at, length);
                at += length;
                continue;
            }
            append_escape(out_, byte);
            ++at;
        }
        out_.push_back('"');
    }

    // A new line at the depth's indentation. Between values, a full buffer goes to the sink.
    void line_at(std::size_t depth) {
        if (sink_ && out_.size() >= flush_at && ok_) {
            ok_ = (*sink_)(out_);
            out_.clear();
        }
        out_.push_back('\n');
        out_.append(depth * indent_step, ' ');
    }

    void array(const std::vector<json::Node>& elements, std::size_t depth) {
        if (elements.empty()) {
            out_ += "[]";
            return;
        }
        out_.push_back('[');
        bool first = true;
        for (const auto& element : elements) {
            if (!first) out_.push_back(',');
            first = false;
            line_at(depth + 1);
            value(element, depth + 1);
        }
        line_at(depth);
        out_.push_back(']');
    }

    using Member = std::pair<std::string, json::Node>;

    void object(const json::Node::Members& members, std::size_t depth) {
        if (members.empty()) {
            out_ += "{}";
            return;
        }
        // The members by name, each name once: of repeated names the last member, as the
        // generic value keeps it. Sorting pointers leaves the tree as it is; the pointers of
        // each depth share one vector, made once.
        if (sorted_.size() <= depth) sorted_.resize(depth + 1);
        std::vector<const Member*>& sorted = sorted_[depth];
        sorted.clear();
        bool in_order = true;
        for (const auto& member : members) {
            if (!sorted.empty() && !(sorted.back()->first < member.first)) in_order = false;
            sorted.push_back(&member);
        }
        if (!in_order) std::ranges::stable_sort(sorted, [](const Member* a, const Member* b) { return a->first < b->first; });
        out_.push_back('{');
        bool first = true;
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            if (i + 1 < sorted.size() && sorted[i + 1]->first == sorted[i]->first) continue;
            if (!first) out_.push_back(',');
            first = false;
            line_at(depth + 1);
            string(sorted[i]->first);
            out_ += ": ";
            value(sorted[i]->second, depth + 1);
        }
        line_at(depth);
        out_.push_back('}');
    }

    std::string& out_;
    const StoredTextSink* sink_;
    bool ok_ = true;
    // A deque: growing it for a deeper object keeps the vectors of the outer ones where they are.
    std::deque<std::vector<const Member*>> sorted_;
};

// The same text from the JSON text of a value that the reader has checked, in one pass over
// it: strings re-escaped in the writer's form, numbers in the writer's form, members sorted.
// Only the ends of tokens are looked for; the text is known to be valid JSON.
class CheckedTextWriter {
public:
    CheckedTextWriter(std::string_view text, std::string& out)
        : at_(text.data()), end_(text.data() + text.size()), out_(out) {}

    void document() { value(0); }

private:
    void skip_whitespace() {
        while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
    }

    void value(std::size_t depth) {
        skip_whitespace();
        switch (*at_) {
            case '{': object(depth); return;
            case '[': array(depth); return;
            case '"': string(nullptr); return;
            case 't': word(4); return;
            case 'f': word(5); return;
            case 'n': word(4); return;
            default: number(); return;
        }
    }

    void word(std::size_t length) {
        out_.append(at_, length);
        at_ += length;
    }

    static bool is_number_byte(char c) {
        return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
    }

    void number() {
        const char* start = at_;
        bool floating = false;
        while (at_ != end_ && is_number_byte(*at_)) {
            floating = floating || *at_ == '.' || *at_ == 'e' || *at_ == 'E';
            ++at_;
        }
        const std::string_view token(start, static_cast<std::size_t>(at_ - start));
        // An integer in range is written as it came (JSON has no leading zeros); "-0" is the
        // floating point -0.0 as the reader gives it.
        if (!floating && token != "-0") {
            out_.append(token);
            return;
        }
        double number = 0;
        std::from_chars(start, at_, number);
        out_ += json::Value(number).dump();
    }

    static unsigned hex_digit(char c) {
        if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
        if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
        return static_cast<unsigned>(c - 'A' + 10);
    }

    char32_t code_unit() {
        unsigned unit = 0;
        for (int i = 0; i < 4; ++i) unit = unit * 16 + hex_digit(at_[i]);
        at_ += 4;
        return unit;
    }

    // The character of the escape after a backslash.
    char32_t escaped() {
        const char c = *at_++;
        switch (c) {
            case 'b': return '\b';
            case 'f': return '\f';
            case 'n': return '\n';
            case 'r': return '\r';
            case 't': return '\t';
            case 'u': break;
            default: return static_cast<unsigned char>(c);  // '"', '\\' or '/'
        }
        const char32_t unit = code_unit();
        if (unit < 0xD800 || unit > 0xDBFF) return unit;
        at_ += 2;  // "\\u" of the low surrogate, which the reader has seen
        return 0x10000 + ((unit - 0xD800) << 10) + (code_unit() - 0xDC00);
    }

    static bool is_short_escape(char c) {
        return c == '"' || c == '\\' || c == 'b' || c == 'f' || c == 'n' || c == 'r' || c == 't';
    }

    // A string from its opening quote, written in the writer's form; its characters also go to
    // `name` when given.
    void string(std::string* name) {
        ++at_;
        out_.push_back('"');
        while (true) {
            const char* run = at_;
            // Bytes of 0x80 and above are well-formed UTF-8 here and stand for themselves, and so
            // do the escapes the writer writes alike (a name is taken apart instead).
            while (true) {
                at_ = json::skip_plain_ascii(at_, end_);
                if (static_cast<unsigned char>(*at_) >= 0x80) {
                    ++at_;
                } else if (*at_ == '\\' && !name && is_short_escape(at_[1])) {
                    at_ += 2;
                } else {
                    break;
                }
            }
            out_.append(run, at_);
            if (name) name->append(run, at_);
            if (*at_++ == '"') break;
            const char32_t c = escaped();
            const std::size_t written = out_.size();
            if (c < 0x20 || c == '"' || c == '\\') append_escape(out_, static_cast<unsigned char>(c));
            else text::append_utf8(out_, c);
            if (name) {
                if (c == '"' || c == '\\' || c < 0x20) name->push_back(static_cast<char>(c));
                else name->append(out_, written);
            }
        }
        out_.push_back('"');
    }

    void line_at(std::size_t depth) {
        // A line feed and the indentation of the deepest value, of which each line takes the
        // start.
        static constexpr auto line = [] {
            std::array<char, 1 + (json::max_depth + 1) * indent_step> text{};
            text.fill(' ');
            text[0] = '\n';
            return text;
        }();
        out_.append(line.data(), 1 + depth * indent_step);
    }

    void array(std::size_t depth) {
        ++at_;
        skip_whitespace();
        if (*at_ == ']') {
            ++at_;
            out_ += "[]";
            return;
        }
        out_.push_back('[');
        while (true) {
            line_at(depth + 1);
            value(depth + 1);
            skip_whitespace();
            if (*at_++ == ']') break;
            out_.push_back(',');
        }
        line_at(depth);
        out_.push_back(']');
    }

    // A member as written: its name, and where `"name": value` stands in the output.
    struct Member {
        std::string name;
        std::size_t begin;
        std::size_t end;
    };

    void object(std::size_t depth) {
        ++at_;
        skip_whitespace();
        if (*at_ == '}') {
            ++at_;
            out_ += "{}";
            return;
        }
        // The members are written in the order they came, each after the one before; when
        // their names are not in order (or one repeats), the object's text is put together
        // again from those pieces, sorted, of a repeated name the last.
        if (members_.size() <= depth) members_.resize(depth + 1);
        out_.push_back('{');
        const std::size_t first = out_.size();
        bool in_order = true;
        std::size_t count = 0;
        while (true) {
            if (count > 0) out_.push_back(',');
            line_at(depth + 1);
            skip_whitespace();
            std::vector<Member>& members = members_[depth];
            if (members.size() <= count) members.emplace_back();
            Member& member = members[count];
            member.name.clear();
            member.begin = out_.size();
            string(&member.name);
            out_.append(": ", 2);
            skip_whitespace();
            ++at_;  // ':'
            value(depth + 1);
            // `members` may have moved while deeper objects were written.
            Member& written = members_[depth][count];
            written.end = out_.size();
            if (count > 0 && !(members_[depth][count - 1].name < written.name)) in_order = false;
            ++count;
            skip_whitespace();
            if (*at_++ == '}') break;
        }
        if (!in_order) sort_members(depth, count, first);
        line_at(depth);
        out_.push_back('}');
    }

    void sort_members(std::size_t depth, std::size_t count, std::size_t first) {
        std::vector<Member>& members = members_[depth];
        std::vector<const Member*> sorted;
        sorted.reserve(count);
        for (std::size_t i = 0; i < count; ++i) sorted.push_back(&members[i]);
        std::ranges::stable_sort(sorted, [](const Member* a, const Member* b) { return a->name < b->name; });
        const std::string pieces = out_.substr(first);
        out_.resize(first);
        bool any = false;
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            if (i + 1 < sorted.size() && sorted[i + 1]->name == sorted[i]->name) continue;
            if (any) out_.push_back(',');
            any = true;
            line_at(depth + 1);
            out_.append(pieces, sorted[i]->begin - first, sorted[i]->end - sorted[i]->begin);
        }
    }

    const char* at_;
    const char* end_;
    std::string& out_;
    // The members of the objects being written, a vector per depth, kept for the next object.
    std::deque<std::vector<Member>> members_;
};

}  // namespace

std::string stored_text(const json::Node& value) {
    std::string out;
    if (const json::UnreadText* unread = value.unread_text()) {
        // Room for the indentation the compact text of records gains.
        out.reserve(2 * (unread->end - unread->begin));
        CheckedTextWriter(unread->text(), out).document();
        return out;
    }
    PrettyWriter(out, nullptr).document(value);
    return out;
}

bool write_stored_text(const json::Node& value, const StoredTextSink& sink) {
    // An unread value's text is put together whole: its objects are sorted in place.
    if (value.unread_text()) return sink(stored_text(value));
    std::string buffer;
    buffer.reserve(flush_at + 4096);
    return PrettyWriter(buffer, &sink).document(value);
}

std::string stored_text(const json::Value& value) {
    return value.dump(indent_step, ' ', false, json::Value::error_handler_t::replace);
}

}  // namespace vantrel::sdk::storage
