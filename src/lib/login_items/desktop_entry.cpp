/*
 * Builds the text of a desktop entry in two layers that must be applied in order. The executable
 * is first quoted as a command-line argument, and the result is then escaped as a string value,
 * which doubles the backslashes the quoting put in. The name is not part of a command line and
 * gets the second layer only.
 */
#include "lib/login_items/desktop_entry.h"

namespace vantrel::login_items {

namespace {

// The characters that force an Exec= argument into quotes.
constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";

bool needs_quotes(std::string_view argument) {
    // An empty argument has to become a pair of quotes, or it would vanish from the command line.
    return argument.empty() || argument.find_first_of(kReserved) != std::string_view::npos;
}

}  // namespace

std::string escape_desktop_string(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: out += c;
        }
    }
    return out;
}

std::string quote_exec_argument(std::string_view argument) {
    const bool quoted = needs_quotes(argument);
    std::string out;
    if (quoted) out += '"';
    for (const char c : argument) {
        // The percent sign is doubled with or without quotes and does not call for them itself:
        // /opt/50% becomes /opt/50%%.
        if (c == '%') {
            out += "%%";
            continue;
        }
        // These four characters are also in kReserved, so an argument that holds one is already
        // being quoted.
        if (quoted && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
        out += c;
    }
    if (quoted) out += '"';
    return out;
}

std::string autostart_desktop_entry(std::string_view name, std::string_view executable) {
    std::string entry = "[Desktop Entry]\n";
    entry += "Type=Application\n";
    entry += "Version=1.5\n";
    entry += "Name=" + escape_desktop_string(name) + "\n";
    // For /opt/a$b the quoting gives "/opt/a\$b" and the escaping then gives "/opt/a\\$b"; a
    // reader undoes the two in reverse.
    entry += "Exec=" + escape_desktop_string(quote_exec_argument(executable)) + "\n";
    entry += "Terminal=false\n";
    entry += "X-GNOME-Autostart-enabled=true\n";
    return entry;
}

}  // namespace vantrel::login_items
