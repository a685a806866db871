#include "sdk/storage/stored_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string_view>
#include <vector>

#include "base/json/string_scan.h"
#include "base/text/utf8.h"

namespace vantrel::sdk::storage {

namespace {

constexpr int indent_step = 2;
constexpr std::size_t flush_at = 256 * 1024;

// The JSON writer's escape of a control character, '"' or '\\', into `out`; its length.
std::size_t escape_of(unsigned char byte, char* out) {
    static constexpr char hex[] = "0123456789abcdef";
    out[0] = '\\';
    switch (byte) {
        case '"': out[1] = '"'; return 2;
        case '\\': out[1] = '\\'; return 2;
        case '\b': out[1] = 'b'; return 2;
        case '\f': out[1] = 'f'; return 2;
        case '\n': out[1] = 'n'; return 2;
        case '\r': out[1] = 'r'; return 2;
        case '\t': out[1] = 't'; return 2;
        default: {
            const char escaped[5] = {'u', '0', '0', hex[byte >> 4], hex[byte & 0x0f]};
            std::memcpy(out + 1, escaped, sizeof escaped);
            return 6;
        }
    }
}

void append_escape(std::string& out, unsigned char byte) {
    char escaped[6];
    out.append(escaped, escape_of(byte, escaped));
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
// Only the ends of tokens are looked for; the text is known to be valid JSON. The text is put
// straight into the buffer's bytes, which grow as needed and are cut to the text at the end.
class CheckedTextWriter {
public:
    CheckedTextWriter(std::string_view text, std::string& out)
        : at_(text.data()), end_(text.data() + text.size()), out_(out) {
        // Room for the indentation that the compact text of records gains, at once.
        grow(2 * text.size() + 64);
    }

    void document() {
        value(0);
        out_.resize(written());
    }

private:
    std::size_t written() const { return static_cast<std::size_t>(cursor_ - out_.data()); }

    // Makes room for at least `more` bytes after the cursor.
    void grow(std::size_t more) {
        const std::size_t used = cursor_ ? written() : 0;
        const std::size_t size = std::max(2 * out_.size(), used + more);
        // The bytes past the text are written before they are read, so they are not cleared.
        out_.resize_and_overwrite(size, [](char*, std::size_t n) { return n; });
        cursor_ = out_.data() + used;
        limit_ = out_.data() + out_.size();
    }

    void put(const char* bytes, std::size_t length) {
        if (static_cast<std::size_t>(limit_ - cursor_) < length) grow(length);
        std::memcpy(cursor_, bytes, length);
        cursor_ += length;
    }

    void put(std::string_view bytes) { put(bytes.data(), bytes.size()); }

    void put(char c) {
        if (cursor_ == limit_) grow(1);
        *cursor_++ = c;
    }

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
        put(at_, length);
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
        if (!floating && !(token.size() == 2 && token[0] == '-' && token[1] == '0')) {
            put(token);
            return;
        }
        double number = 0;
        std::from_chars(start, at_, number);
        put(json::Value(number).dump());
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
        const char* at = at_ + 1;
        put('"');
        while (true) {
            const char* run = at;
            // The checked text has no control characters, and its bytes of 0x80 and above are
            // well-formed UTF-8 that stands for itself; so do the escapes the writer writes
            // alike (a name is taken apart instead).
            while (true) {
                at = json::find_quote_or_backslash(at, end_);
                if (*at != '\\' || name || !is_short_escape(at[1])) break;
                at += 2;
            }
            const auto length = static_cast<std::size_t>(at - run);
            if (name) name->append(run, length);
            if (*at == '"') {
                // The rest of the string and its closing quote at once.
                if (static_cast<std::size_t>(limit_ - cursor_) <= length) grow(length + 1);
                std::memcpy(cursor_, run, length);
                cursor_[length] = '"';
                cursor_ += length + 1;
                at_ = at + 1;
                return;
            }
            put(run, length);
            at_ = at + 1;
            const char32_t c = escaped();
            at = at_;
            if (c < 0x20 || c == '"' || c == '\\') {
                char escape[6];
                put(escape, escape_of(static_cast<unsigned char>(c), escape));
                if (name) name->push_back(static_cast<char>(c));
            } else {
                character_.clear();
                text::append_utf8(character_, c);
                put(character_);
                if (name) name->append(character_);
            }
        }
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
        put(line.data(), 1 + depth * indent_step);
    }

    void array(std::size_t depth) {
        ++at_;
        skip_whitespace();
        if (*at_ == ']') {
            ++at_;
            put("[]");
            return;
        }
        put('[');
        while (true) {
            line_at(depth + 1);
            value(depth + 1);
            skip_whitespace();
            if (*at_++ == ']') break;
            put(',');
        }
        line_at(depth);
        put(']');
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
            put("{}");
            return;
        }
        // The members are written in the order they came, each after the one before; when
        // their names are not in order (or one repeats), the object's text is put together
        // again from those pieces, sorted, of a repeated name the last.
        if (members_.size() <= depth) members_.resize(depth + 1);
        put('{');
        const std::size_t first = written();
        bool in_order = true;
        std::size_t count = 0;
        while (true) {
            if (count > 0) put(',');
            line_at(depth + 1);
            skip_whitespace();
            std::vector<Member>& members = members_[depth];
            if (members.size() <= count) members.emplace_back();
            Member& member = members[count];
            member.name.clear();
            member.begin = written();
            string(&member.name);
            put(": ");
            skip_whitespace();
            ++at_;  // ':'
            value(depth + 1);
            // Deeper objects use the vectors of their own depths, so `members` stays where it is.
            member.end = written();
            if (count > 0 && !comes_before(members[count - 1].name, member.name)) in_order = false;
            ++count;
            skip_whitespace();
            if (*at_++ == '}') break;
        }
        if (!in_order) sort_members(depth, count, first);
        line_at(depth);
        put('}');
    }

    // Whether name `a` sorts before `b` by their bytes. Names are short: they are compared here,
    // byte by byte, rather than by a call.
    static bool comes_before(const std::string& a, const std::string& b) {
        const std::size_t common = std::min(a.size(), b.size());
        for (std::size_t i = 0; i < common; ++i)
            if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
        return a.size() < b.size();
    }

    void sort_members(std::size_t depth, std::size_t count, std::size_t first) {
        std::vector<Member>& members = members_[depth];
        std::vector<const Member*> sorted;
        sorted.reserve(count);
        for (std::size_t i = 0; i < count; ++i) sorted.push_back(&members[i]);
        std::ranges::stable_sort(sorted, [](const Member* a, const Member* b) { return a->name < b->name; });
        const std::string pieces(out_.data() + first, written() - first);
        cursor_ = out_.data() + first;
        bool any = false;
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            if (i + 1 < sorted.size() && sorted[i + 1]->name == sorted[i]->name) continue;
            if (any) put(',');
            any = true;
            line_at(depth + 1);
            put(pieces.data() + (sorted[i]->begin - first), sorted[i]->end - sorted[i]->begin);
        }
    }

    const char* at_;
    const char* end_;
    std::string& out_;
    // Where the next byte of the text goes, and the end of the buffer's bytes.
    char* cursor_ = nullptr;
    char* limit_ = nullptr;
    // The UTF-8 form of one escaped character.
    std::string character_;
    // The members of the objects being written, a vector per depth, kept for the next object.
    std::deque<std::vector<Member>> members_;
};

// Whether the checked text of a value is the writer's own text of it: a string whose escapes
// are all ones the writer writes alike (not "\\u" nor "\\/").
bool is_written_alike(std::string_view text) {
    return text.starts_with('"') && !json::has_u_or_solidus_escape(text.data(), text.data() + text.size());
}

}  // namespace

std::string stored_text(const json::Node& value) {
    std::string out;
    if (const json::UnreadText* unread = value.unread_text()) {
        if (is_written_alike(unread->text())) return std::string(unread->text());
        CheckedTextWriter(unread->text(), out).document();
        return out;
    }
    PrettyWriter(out, nullptr).document(value);
    return out;
}

bool write_stored_text(const json::Node& value, const StoredTextSink& sink) {
    if (const json::UnreadText* unread = value.unread_text()) {
        // A string whose checked text the writer would write alike goes as it came; any other
        // text is put together whole, its objects sorted in place.
        const std::string_view text = unread->text();
        if (is_written_alike(text)) return sink(text);
        return sink(stored_text(value));
    }
    std::string buffer;
    buffer.reserve(flush_at + 4096);
    return PrettyWriter(buffer, &sink).document(value);
}

std::string stored_text(const json::Value& value) {
    return value.dump(indent_step, ' ', false, json::Value::error_handler_t::replace);
}

}  // namespace vantrel::sdk::storage
