/*
 * Runs a configuration function on a thread with a larger stack, waits for it and moves the result
 * back to the caller.
 */
#include "shell/config_thread.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace vantrel::shell {

ErrorOr<AppConfig> build_configuration_on_its_own_thread(AppConfig (*build)(), std::string_view thread_name,
                                                         std::string_view failure_line) {
    // The job lives in this stack frame, which outlasts the thread because of the join below. The
    // thread writes config and done, and the caller reads them only after joining, so no lock is
    // needed.
    struct Job {
        AppConfig (*build)();
        std::string name;
        AppConfig config;
        // Linux allows 16 bytes for a thread name, terminator included; a longer one would be
        // rejected, not shortened.
        bool done = false;
    } job{build, std::string(thread_name.substr(0, 15)), {}, false};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 8 * 1024 * 1024);
    pthread_t thread;
    const int failed = pthread_create(
        &thread, &attributes,
        [](void* argument) -> void* {
            auto* job = static_cast<Job*>(argument);
            (void)pthread_setname_np(pthread_self(), job->name.c_str());
            // Nothing leaves the thread: a failure of the build is seen by the waiting caller
            // as a build that did not finish.
            try {
                job->config = job->build();
                job->done = true;
            } catch (...) {
                job->done = false;
            }
            return nullptr;
        },
        &job);
    pthread_attr_destroy(&attributes);
    // pthread_create returns its error number and does not set errno, so the result itself goes to
    // strerror.
    if (failed) return make_error(std::string("unable to create thread with 8MiB stack: ") + std::strerror(failed));
    pthread_join(thread, nullptr);
    if (!job.done) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(failure_line.size()), failure_line.data());
        std::fflush(stderr);
        std::_Exit(101);
    }
    return std::move(job.config);
}

}  // namespace vantrel::shell
