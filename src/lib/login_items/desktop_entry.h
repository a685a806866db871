// Writing XDG desktop entries: the escapes of string values and the quoting of Exec=
// arguments, both by the freedesktop.org Desktop Entry rules.
#pragma once

#include <string>
#include <string_view>

namespace vantrel::login_items {

// A value of type string: "\" becomes "\\", and line feed, carriage return and tab become
// "\n", "\r" and "\t" so the value stays on one line.
std::string escape_desktop_string(std::string_view value);

// One argument of an Exec= key, before the string escapes: quoted in double quotes (with
// '"', '`', '$' and '\' escaped by a backslash) when it is empty or holds a reserved
// character, and with every "%" doubled so no field code is read into it.
std::string quote_exec_argument(std::string_view argument);

// The autostart entry that starts `executable` (no arguments) at log-in.
std::string autostart_desktop_entry(std::string_view name, std::string_view executable);

}  // namespace vantrel::login_items
