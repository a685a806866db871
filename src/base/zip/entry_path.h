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
// NUL, starts at a root ("/" or a backslash) or with a drive letter ("C:"), a ".." would climb
// above the destination, or its last part is "." or "..". For these checks a backslash separates
// parts as "/" does, so no name is safe here that another system would unpack outside; the
// parts themselves are split at "/" only, a backslash being an ordinary character of a name
// on this system. A folder entry's trailing "/" or backslash is not a part.
std::optional<std::vector<std::string>> enclosed_path(std::string_view name);

}  // namespace vantrel::zip
