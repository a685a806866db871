// Where an entry may be written: its name as a path below the destination.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::zip {

// The parts of the path that `name` gives below a destination, with "." and empty parts
// dropped and each ".." taking back the part before it ("docs/../readme.txt" is "readme.txt").
// None when the name could leave the destination or does not name something in it: it holds a
// NUL, starts at the root ("/"), a ".." would climb above the destination, or its last part is
// "." or "..". Parts are split at "/" only: on this system a backslash is an ordinary character
// of a name, so "a\b", "\x", "C:x" and "..\x" each name one file at the top of the destination,
// and a folder entry "dir\" names a folder called "dir\". A folder entry's trailing "/" is not a
// part.
std::optional<std::vector<std::string>> enclosed_path(std::string_view name);

}  // namespace vantrel::zip
