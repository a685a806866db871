// vantrel, the environment manager; started with "--extract-application", an installer's
// one-shot unpacking of a package archive instead.
#include <csignal>

#include "base/log/log.h"
#include "bin/vantrel/startup/run.h"
#include "runtime/spawn/keeper.h"
#include "packages/application/extraction/extraction_mode.h"

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    if (vantrel::packages::extraction::is_extraction_mode(argc, argv))
        return vantrel::packages::extraction::run_extraction_mode(argc, argv);
    vantrel::log::setup({.env_var = "SPDLOG_LEVEL", .default_filter = "info"});
    // Before any thread: what the program starts ends with it, also when it is killed.
    if (auto kept = vantrel::process::keep_children_with_program(); !kept)
        vantrel::log::warn(vantrel::log::Category{"vantrel"}, "children are not kept with the program",
                           {{"error", kept.error().message}});
    return vantrel::startup::run(argc, argv);
}
