#include "runtime/spawn/child_start.h"

#include <spawn.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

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

}  // namespace

std::expected<pid_t, int> start_child(ExecPlan& plan, const ChildSetup& setup) {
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
