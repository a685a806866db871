// vantrel, the environment manager.
#include <csignal>

#include "base/log/log.h"
#include "lib/startup/run.h"

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    vantrel::log::setup({.env_var = "SPDLOG_LEVEL", .default_filter = "info"});
    return vantrel::startup::run(argc, argv);
}
