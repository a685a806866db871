/*
 * Renders a JSON value as a TOML document. Each table is written in two passes, first its plain
 * `key = value` lines and then its sub-tables, because in TOML a line after a header belongs to
 * that header. Both passes append to one shared output, while values inside a line are built as
 * separate strings. Any value without a TOML form fails the whole document, and the text written
 * so far is dropped.
 */
#include "subsystems/tov/agent/session/toml_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include <fmt/format.h>

#include "base/text/utf8.h"

namespace vantrel::tov {

namespace {

// An empty array is not one, so it is written as `key = []` and is not lost. An array that mixes
// objects with other values is written inline as well.
bool is_table_array(const json::Value& value) {
    return value.is_array() && !value.empty() &&
           std::all_of(value.begin(), value.end(), [](const json::Value& item) { return item.is_object(); });
}

// Members written as sections of their own rather than as `key = value` lines.
bool is_section(const json::Value& value) { return value.is_object() || is_table_array(value); }

std::string float_text(double number) {
    if (std::isnan(number)) return "nan";
    if (std::isinf(number)) return number > 0 ? "inf" : "-inf";
    char buffer[64];
    // Gives the shortest text that reads back as the same double, without a terminating zero,
    // hence the end pointer. Such a text has at most 24 characters, so the buffer is large enough.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
    std::string text(buffer, end);
    // A TOML float needs a fraction or an exponent; "3" would read back as an integer.
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

class DocumentWriter {
public:
    ErrorOr<std::string> document(const json::Value& root) {
        if (!root.is_object()) return make_error("a TOML document needs a table at its root");
        TRY(key_values(root));
        TRY(sections(root, ""));
        // Moves the text out, so a writer serves for one document.
        return std::move(out_);
    }

private:
    std::string out_;

    void header(std::string_view text) {
        // A blank line goes before each header except at the very start of the document.
        if (!out_.empty()) out_ += '\n';
        out_ += text;
        out_ += '\n';
    }

    ErrorOr<void> key_values(const json::Value& table) {
        for (const auto& [key, member] : table.items()) {
            // sections() picks up exactly the members skipped here, so each member is written
            // once.
            if (is_section(member)) continue;
            out_ += toml_key(key);
            out_ += " = ";
            out_ += TRY(inline_value(member, 0));
            out_ += '\n';
        }
        return {};
    }

    ErrorOr<void> sections(const json::Value& table, const std::string& path) {
        for (const auto& [key, member] : table.items()) {
            // The key "/a b" under the path "projects" gives projects."/a b"; quoting each part
            // keeps a dot inside a key from splitting it.
            const std::string member_path = path.empty() ? toml_key(key) : path + "." + toml_key(key);
            if (member.is_object()) {
                const bool has_values = std::any_of(member.begin(), member.end(),
                                                    [](const json::Value& item) { return !is_section(item); });
                // A table that holds only sub-tables needs no header: {"a": {"b": {"x": 1}}} gives
                // just [a.b], which defines "a" as well. An empty table does get one, or it would
                // vanish.
                if (has_values || member.empty()) header("[" + member_path + "]");
                TRY(key_values(member));
                TRY(sections(member, member_path));
            } else if (is_table_array(member)) {
                // TOML attaches [p.q] to the latest [[p]], so the sections of an item have to
                // follow it before the next item's header. {"p": [{"n": 1, "q": {"m": 2}}]} gives
                // [[p]], n = 1, [p.q], m = 2.
                for (const json::Value& item : member) {
                    header("[[" + member_path + "]]");
                    TRY(key_values(item));
                    TRY(sections(item, member_path));
                }
            }
        }
        return {};
    }

    ErrorOr<std::string> inline_value(const json::Value& value, std::size_t indent) {
        switch (value.type()) {
        case json::Value::value_t::null:
            return make_error("unsupported null value");
        case json::Value::value_t::boolean:
            return std::string(value.get<bool>() ? "true" : "false");
        case json::Value::value_t::number_integer:
            return std::to_string(value.get<std::int64_t>());
        case json::Value::value_t::number_unsigned: {
            const auto number = value.get<std::uint64_t>();
            // TOML integers are signed 64-bit here: 9223372036854775807 is written, one more is an
            // error.
            if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                return make_error(fmt::format("integer {} is out of the range of TOML integers", number));
            return std::to_string(number);
        }
        case json::Value::value_t::number_float:
            return float_text(value.get<double>());
        case json::Value::value_t::string:
            return toml_basic_string(value.get_ref<const std::string&>());
        case json::Value::value_t::array:
            return inline_array(value, indent);
        // Reached only for objects inside an inline array, directly or nested, since key_values
        // leaves object members to sections().
        case json::Value::value_t::object:
            return inline_table(value, indent);
        default:
            return make_error("unsupported value");
        }
    }

    ErrorOr<std::string> inline_array(const json::Value& array, std::size_t indent) {
        if (array.empty()) return std::string("[]");
        // A single item stays on the line. Two or more get a line each, four spaces deeper than
        // the closing bracket, with a comma after the last one too, which TOML allows in arrays.
        if (array.size() == 1) return "[" + TRY(inline_value(array[0], indent)) + "]";
        const std::string item_indent(indent + 4, ' ');
        std::string text = "[\n";
        for (const json::Value& item : array) text += item_indent + TRY(inline_value(item, indent + 4)) + ",\n";
        return text + std::string(indent, ' ') + "]";
    }

    // Kept on one line without a trailing comma, as TOML 1.0 demands of inline tables. A longer
    // array inside it may still break lines, so the indent is passed on.
    ErrorOr<std::string> inline_table(const json::Value& table, std::size_t indent) {
        if (table.empty()) return std::string("{}");
        std::string text = "{ ";
        bool first = true;
        for (const auto& [key, member] : table.items()) {
            if (!first) text += ", ";
            first = false;
            text += toml_key(key) + " = " + TRY(inline_value(member, indent));
        }
        return text + " }";
    }
};

}  // namespace

std::string toml_basic_string(std::string_view text) {
    // TOML text must be UTF-8, so invalid input is converted first and does not come back byte for
    // byte.
    const std::string valid = text::is_valid_utf8(text) ? std::string(text) : text::from_utf8_lossy(text);
    std::string out = "\"";
    for (const char c : valid) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                out += fmt::format("\\u{:04X}", static_cast<unsigned char>(c));
            else
                out += c;
        }
    }
    return out + "\"";
}

std::string toml_key(std::string_view key) {
    // Other keys are quoted: "a.b" would otherwise read as "b" inside "a", and an empty key cannot
    // be written bare.
    const bool bare = !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
    return bare ? std::string(key) : toml_basic_string(key);
}

ErrorOr<std::string> render_session_config_toml(const json::Value& config) { return DocumentWriter().document(config); }

}  // namespace vantrel::tov
