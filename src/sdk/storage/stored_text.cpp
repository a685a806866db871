#include "sdk/storage/stored_text.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#include "base/json/string_scan.h"

namespace vantrel::sdk::storage {

namespace {

constexpr int indent_step = 2;
constexpr std::size_t flush_at = 256 * 1024;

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
        static constexpr char hex[] = "0123456789abcdef";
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
            switch (byte) {
                case '"': out_ += "\\\""; break;
                case '\\': out_ += "\\\\"; break;
                case '\b': out_ += "\\b"; break;
                case '\f': out_ += "\\f"; break;
                case '\n': out_ += "\\n"; break;
                case '\r': out_ += "\\r"; break;
                case '\t': out_ += "\\t"; break;
                default: {
                    const char escaped[6] = {'\\', 'u', '0', '0', hex[byte >> 4], hex[byte & 0x0f]};
                    out_.append(escaped, sizeof escaped);
                }
            }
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

}  // namespace

std::string stored_text(const json::Node& value) {
    std::string out;
    PrettyWriter(out, nullptr).document(value);
    return out;
}

bool write_stored_text(const json::Node& value, const StoredTextSink& sink) {
    std::string buffer;
    buffer.reserve(flush_at + 4096);
    return PrettyWriter(buffer, &sink).document(value);
}

std::string stored_text(const json::Value& value) {
    return value.dump(indent_step, ' ', false, json::Value::error_handler_t::replace);
}

}  // namespace vantrel::sdk::storage
