/*
 * Starts a child process, collects its two output streams through pipes and then asks for its exit
 * status. The order matters: run_command drains both pipes with read_both before it waits, because
 * a child blocked on a full pipe would not exit. A failed start is reported in the same result
 * type, with the message in err and the status left at -1.
 */
#include "e2e/tuiostrel/command_run.h"

#include <poll.h>
#include <unistd.h>

#include "runtime/spawn/spawn.h"

namespace tuiostrel::e2e {

namespace {

// Reads both pipes to their ends together, so that neither can fill up while the other is read.
void read_both(int out_fd, int err_fd, std::string& out, std::string& err) {
    pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    std::string* targets[2] = {&out, &err};
    int open = 2;
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) return;
        for (int i = 0; i < 2; ++i) {
            // Tests for any event, not just POLLIN: a hang-up without data must also reach read(),
            // which then reports the end.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) {
                // poll() ignores a negative descriptor, so a finished pipe no longer wakes the
                // loop.
                fds[i].fd = -1;
                --open;
            } else {
                targets[i]->append(buffer, static_cast<std::size_t>(n));
            }
        }
    }
}

}  // namespace

CommandResult run_command(const std::string& program, const std::vector<std::string>& args,
                          const std::vector<std::pair<std::string, std::string>>& env_set,
                          const std::vector<std::string>& env_unset) {
    vantrel::process::SpawnSpec spec;
    spec.program = program;
    spec.args = args;
    spec.env_set = env_set;
    spec.env_unset = env_unset;
    spec.out = vantrel::process::Stdio::pipe;
    spec.err = vantrel::process::Stdio::pipe;
    CommandResult result;
    auto child = vantrel::process::spawn(spec);
    if (!child) {
        result.err = child.error().message;
        return result;
    }
    auto out = child->take_stdout();
    auto err = child->take_stderr();
    read_both(out.get(), err.get(), result.out, result.err);
    auto status = child->wait();
    // A missing exit code leaves the default -1.
    if (status && status->code) result.status = *status->code;
    return result;
}

}  // namespace tuiostrel::e2e
