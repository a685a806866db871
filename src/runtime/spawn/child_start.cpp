#include "runtime/spawn/child_start.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "base/fs/unique_fd.h"

namespace vantrel::process::detail {

namespace {

// One of posix_spawn's objects, destroyed once it was initialised.
template <class T, int (*init)(T*), int (*destroy)(T*)>
class SpawnObject {
public:
    SpawnObject() : error_(init(&value_)) {}
    SpawnObject(const SpawnObject&) = delete;
    SpawnObject& operator=(const SpawnObject&) = delete;
    ~SpawnObject() {
        if (error_ == 0) destroy(&value_);
    }

    int error() const { return error_; }
    T* get() { return &value_; }

private:
    T value_{};
    int error_;
};

using Attributes = SpawnObject<posix_spawnattr_t, ::posix_spawnattr_init, ::posix_spawnattr_destroy>;
using FileActions =
    SpawnObject<posix_spawn_file_actions_t, ::posix_spawn_file_actions_init, ::posix_spawn_file_actions_destroy>;

// Ignored signals (SIGPIPE in our programs) would stay ignored across exec: every
// disposition goes back to its default, and the mask is emptied.
int set_attributes(posix_spawnattr_t* attributes, bool new_process_group) {
    // Every bit set, and not sigfillset: that leaves out the C library's own signals, which
    // glibc's posix_spawn then sets to ignored in the child, and so in its program.
    sigset_t all, none;
    std::memset(&all, 0xff, sizeof all);
    sigemptyset(&none);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    if (new_process_group) flags |= POSIX_SPAWN_SETPGROUP;
    if (int rc = ::posix_spawnattr_setsigdefault(attributes, &all)) return rc;
    if (int rc = ::posix_spawnattr_setsigmask(attributes, &none)) return rc;
    if (int rc = ::posix_spawnattr_setpgroup(attributes, 0)) return rc;  // 0: the child's own pid
    return ::posix_spawnattr_setflags(attributes, flags);
}

int add_file_actions(posix_spawn_file_actions_t* actions, const ChildSetup& setup) {
    for (int target = 0; target < 3; ++target) {
        if (setup.stdio[target] < 0) continue;
        if (int rc = ::posix_spawn_file_actions_adddup2(actions, setup.stdio[target], target)) return rc;
    }
    if (setup.cwd)
        if (int rc = ::posix_spawn_file_actions_addchdir_np(actions, setup.cwd)) return rc;
    return ::posix_spawn_file_actions_addclosefrom_np(actions, 3);
}

// Whether the execvp rules move on to the next candidate after this error.
bool tries_next(int error) {
    switch (error) {
        case EACCES:
        case ENOENT:
        case ENOTDIR:
        case ESTALE:
        case ENODEV:
        case ETIMEDOUT: return true;
        default: return false;
    }
}

[[noreturn]] void report_start_failure(int report, int error) {
    while (::write(report, &error, sizeof error) < 0 && errno == EINTR) {
    }
    ::_exit(127);
}

// The forked child's way to its program. Tells the parent the errno of a failed start
// through `report` and ends; on success exec closes `report` (it is CLOEXEC).
[[noreturn]] void run_forked_child(const ChildSetup& setup, pid_t parent, const std::vector<char*>& candidates,
                                   char* const* argv, char* const* envp, bool search, int report) {
    const auto fail = [report](int error) { report_start_failure(report, error); };
    struct sigaction by_default {};
    by_default.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, &by_default, nullptr);  // SIGKILL, SIGSTOP refuse
    if (setup.terminal >= 0) {
        // A new session (and so a new process group) whose controlling terminal is ours.
        if (::setsid() < 0) fail(errno);
        if (::ioctl(setup.terminal, TIOCSCTTY, 0) < 0) fail(errno);
    } else if (setup.new_process_group && ::setpgid(0, 0) < 0) {
        fail(errno);
    }
    if (::prctl(PR_SET_PDEATHSIG, setup.parent_death_signal) < 0) fail(errno);
    // The parent may have gone before the signal was asked for.
    if (::getppid() != parent) ::_exit(127);
    for (int target = 0; target < 3; ++target) {
        if (setup.stdio[target] >= 0 && ::dup2(setup.stdio[target], target) < 0) fail(errno);
    }
    if (setup.cwd && ::chdir(setup.cwd) < 0) fail(errno);
    // Everything above the standard streams goes at exec, `report` too.
    if (::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC) < 0) fail(errno);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    bool denied = false;
    int error = ENOENT;
    for (char* candidate : candidates) {
        if (!candidate) break;
        ::execve(candidate, argv, envp);
        error = errno;
        if (!search || !tries_next(error)) fail(error);
        if (error == EACCES) denied = true;
    }
    report_start_failure(report, denied ? EACCES : error);
}

std::expected<pid_t, int> start_forked(ExecPlan& plan, const ChildSetup& setup) {
    std::vector<std::string> candidates = plan.search == ExecPlan::Search::our_path
                                              ? path_candidates(plan.candidates.front(), our_search_path())
                                              : plan.candidates;
    const bool search = plan.search != ExecPlan::Search::none;
    std::vector<char*> candidate_texts = c_string_array(candidates);
    std::vector<char*> argv = c_string_array(plan.argv);
    std::vector<char*> envp = c_string_array(plan.env);
    int report[2];
    if (::pipe2(report, O_CLOEXEC) < 0) return std::unexpected(errno);
    UniqueFd report_read(report[0]), report_write(report[1]);

    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) return std::unexpected(errno);
    if (pid == 0) run_forked_child(setup, parent, candidate_texts, argv.data(), envp.data(), search, report[1]);

    report_write.reset();
    int error = 0;
    ssize_t n;
    while ((n = ::read(report_read.get(), &error, sizeof error)) < 0 && errno == EINTR) {
    }
    if (n <= 0) return pid;  // exec closed the pipe
    int status;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return std::unexpected(error);
}

}  // namespace

std::expected<pid_t, int> start_child(ExecPlan& plan, const ChildSetup& setup) {
    if (setup.parent_death_signal != 0 || setup.terminal >= 0) return start_forked(plan, setup);
    Attributes attributes;
    if (attributes.error()) return std::unexpected(attributes.error());
    if (int rc = set_attributes(attributes.get(), setup.new_process_group)) return std::unexpected(rc);
    FileActions actions;
    if (actions.error()) return std::unexpected(actions.error());
    if (int rc = add_file_actions(actions.get(), setup)) return std::unexpected(rc);

    std::vector<char*> argv = c_string_array(plan.argv);
    std::vector<char*> envp = c_string_array(plan.env);
    pid_t pid = 0;
    if (plan.search == ExecPlan::Search::our_path) {
        // posix_spawnp searches our own PATH by the same rules as the loop below.
        const int rc = ::posix_spawnp(&pid, plan.candidates.front().c_str(), actions.get(), attributes.get(),
                                      argv.data(), envp.data());
        if (rc != 0) return std::unexpected(rc);
        return pid;
    }
    bool denied = false;
    int error = ENOENT;
    for (const std::string& candidate : plan.candidates) {
        error = ::posix_spawn(&pid, candidate.c_str(), actions.get(), attributes.get(), argv.data(), envp.data());
        if (error == 0) return pid;
        if (plan.search == ExecPlan::Search::none || !tries_next(error)) return std::unexpected(error);
        if (error == EACCES) denied = true;
    }
    return std::unexpected(denied ? EACCES : error);
}

}  // namespace vantrel::process::detail
