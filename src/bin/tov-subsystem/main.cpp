// tov-subsystem: the local server of the environment, run as a child of vantrel.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/log/log.h"
#include "bin/tov-subsystem/run_subsystem.h"
#include "runtime/runtime.h"
#include "runtime/spawn/keeper.h"
#include "subsystems/tov/server/tov_server.h"

namespace {

// Standard streams that are closed get the null device, so no later open takes their place.
void reopen_closed_standard_streams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) == -1) {
            int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
            if (null >= 0 && null != fd) {
                ::dup2(null, fd);
                ::close(null);
            }
        }
    }
}

// Every connection takes a descriptor, and the soft limit that desktop sessions start programs
// with (often 1024) is far below what the hard limit allows; a server takes what it may.
void raise_descriptor_limit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
    limit.rlim_cur = limit.rlim_max;
    (void)::setrlimit(RLIMIT_NOFILE, &limit);
}

// How long the exit waits for blocking jobs that are still running. The host kills the
// program 10 s after its stop message, and the stop has spent most of that by now.
constexpr std::chrono::milliseconds kBlockingJoinLimit{1000};

}  // namespace

int main(int argc, char** argv) {
    reopen_closed_standard_streams();
    raise_descriptor_limit();
    ::signal(SIGPIPE, SIG_IGN);
    // Before any thread: what the subsystem starts ends with it, also when it is killed (the
    // background commands of "/api/pco" excepted: they are started detached on purpose).
    if (auto kept = vantrel::process::keep_children_with_program(); !kept)
        std::fprintf(stderr, "children are not kept with the program: %s\n", kept.error().message.c_str());

    auto workers = vantrel::rt::Runtime::worker_count_from_env("TOV_WORKER_THREADS");
    if (!workers) {
        std::fprintf(stderr, "Failed building the Runtime: %s\n", workers.error().message.c_str());
        return 1;
    }
    std::vector<std::string> args(argv + 1, argv + argc);
    vantrel::ErrorOr<void> outcome;
    bool joined = true;
    vantrel::tov::TovServer server;
    {
        vantrel::rt::Runtime runtime(*workers);
        outcome = runtime.block_on(vantrel::tov::run_subsystem(std::move(args), &runtime, server));
        joined = runtime.shutdown(kBlockingJoinLimit);
    }
    int code = 0;
    vantrel::log::flush();
    if (!outcome) {
        std::fprintf(stderr, "Error: %s\n", outcome.error().debug().c_str());
        code = 1;
    }
    if (!joined) {
        // A blocking job still runs (a read that hangs, an opener that never returns); exit
        // handlers must not tear down what it may still touch.
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}
