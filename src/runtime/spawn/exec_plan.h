// What the child executes, worked out before the spawn: the program, its arguments and
// its whole environment.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "runtime/spawn/spawn.h"

namespace vantrel::process::detail {

struct ExecPlan {
    enum class Search {
        none,        // the program is a path
        our_path,    // looked up on our own PATH, as posix_spawnp does
        child_path,  // looked up on the PATH the child gets: `candidates` holds each try
    };
    // Paths handed to exec in turn (one unless the search is on the child's PATH). With a
    // search the execvp rules apply: a missing or unreadable candidate moves on to the next.
    std::vector<std::string> candidates;
    Search search = Search::none;
    std::vector<std::string> argv;
    std::vector<std::string> env;  // "NAME=value"
};

[[nodiscard]] ErrorOr<ExecPlan> make_exec_plan(const SpawnSpec& what);

// The places to try for `program` along the colon-separated `path`, by the execvp rules (an
// empty entry is the working folder).
[[nodiscard]] std::vector<std::string> path_candidates(const std::string& program, std::string_view path);
// The PATH that our own lookup uses: ours, or "/bin:/usr/bin" when we have none.
[[nodiscard]] std::string our_search_path();

// NULL-terminated views of `strings`, which must outlive (and not change under) them.
[[nodiscard]] std::vector<char*> c_string_array(std::vector<std::string>& strings);

}  // namespace vantrel::process::detail
