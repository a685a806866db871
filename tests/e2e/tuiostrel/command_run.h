// Runs a program to its end and keeps what it wrote, for the tests that drive tmux and the
// program directly.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tuiostrel::e2e {

struct CommandResult {
    int status = -1;  // the exit status; -1 when the program could not run or a signal ended it
    std::string out;
    std::string err;
};

// `program` with `args`, standard input empty; `env_set` is added to the environment and `env_unset`
// taken out of it.
CommandResult run_command(const std::string& program, const std::vector<std::string>& args,
                          const std::vector<std::pair<std::string, std::string>>& env_set = {},
                          const std::vector<std::string>& env_unset = {});

}  // namespace tuiostrel::e2e
