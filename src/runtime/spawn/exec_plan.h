// What the forked child needs to execute its program, worked out before the fork: a
// child forked from a threaded program must not allocate, so it only reads this.
#pragma once

#include <string>
#include <vector>

#include "base/error.h"
#include "runtime/spawn/spawn.h"

namespace vantrel::process::detail {

struct ExecPlan {
    // Paths handed to execve in turn. With a PATH search the execvp rules apply: a
    // missing or unreadable candidate moves on to the next one.
    std::vector<std::string> candidates;
    bool path_search = false;
    std::vector<std::string> argv;
    std::vector<std::string> env;  // "NAME=value"
};

[[nodiscard]] ErrorOr<ExecPlan> make_exec_plan(const SpawnSpec& what);

// NULL-terminated views of `strings`, which must outlive (and not change under) them.
[[nodiscard]] std::vector<char*> c_string_array(std::vector<std::string>& strings);

}  // namespace vantrel::process::detail
