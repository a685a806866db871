// A package worker's process output in the real vantrel: the fixture package "Worker flood"
// runs a process that writes `megabytes` MB to its standard output, and its worker receives
// the output events whole, in `floods` floods one after the other. Figures: the output's
// throughput (MB/s) against the same process read raw through a pipe by this program, and the
// resident memory of vantrel's processes (vantrel, WebKit's web and network processes; the
// stand-in subsystem left out) once the engine has let go of its garbage after each flood,
// against the same before the first: what a flood leaves behind.
// Run it on a private desktop (bench/run does). Arguments: [floods] [megabytes].
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "e2e/vantrel/vantrel_run.h"
#include "e2e/vantrel/web_driver.h"
#include "e2e/vantrel/worker_flood.h"
#include "runtime/spawn/spawn.h"
#include "summary.h"
#include "support/process_memory.h"

namespace {

using namespace vantrel::e2e;
using Clock = std::chrono::steady_clock;

// The fixture's process read raw: MB/s, or nothing when it could not run.
std::optional<double> raw_pipe_mbps(std::uint64_t bytes) {
    vantrel::process::SpawnSpec spec;
    spec.program = std::string(VANTREL_SOURCE_DIR) + "/tests/fixtures/packages/worker-flood/bin/flood";
    spec.args = {std::to_string(bytes)};
    spec.in = vantrel::process::Stdio::pipe;
    spec.out = vantrel::process::Stdio::pipe;
    auto child = vantrel::process::spawn(spec);
    if (!child) return std::nullopt;
    auto in = child->take_stdin();
    auto out = child->take_stdout();
    const auto started = Clock::now();
    if (::write(in.get(), "go\n", 3) != 3) return std::nullopt;
    std::uint64_t received = 0;
    std::string buffer(1 << 16, '\0');
    for (ssize_t n; (n = ::read(out.get(), buffer.data(), buffer.size())) > 0;) received += static_cast<std::uint64_t>(n);
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    (void)child->wait();
    if (received != bytes) return std::nullopt;
    return static_cast<double>(bytes) / 1e6 / seconds;
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "worker_output_bench needs an X display; run it through bench/run\n");
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int floods = argc > 1 ? std::atoi(argv[1]) : 3;
    const std::uint64_t bytes = (argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 400) * 1'000'000;

    UserFolders folders;
    install_worker_flood(folders);
    const int inspector = free_loopback_port();
    auto app = VantrelProcess::start(folders, {.env = fake_subsystem_env("ready"), .inspector_port = inspector});
    std::string why;
    auto driver = app ? WebDriver::attach(inspector, &why) : nullptr;
    if (!driver || !open_worker_flood(*driver)) {
        std::fprintf(stderr, "the flood package's view never connected: %s\n%s\n", why.c_str(),
                     app ? app->error_output().c_str() : "vantrel did not start");
        return 1;
    }
    const auto held = [&] { return vantrel::test_support::held_tree_rss_mib(app->pid(), is_fake_tov_subsystem); };

    vantrel::bench::Samples worker_mbps, raw_mbps, before, after;
    before.add(held());
    for (int flood = 0; flood < floods; ++flood) {
        std::optional<double> raw;
        std::optional<Flood> ran;
        vantrel::bench::in_turns(2, static_cast<std::size_t>(flood), [&](std::size_t side) {
            if (side == 0) ran = run_worker_flood(*driver, bytes, &why);
            else raw = raw_pipe_mbps(bytes);
        });
        if (!ran || ran->received != bytes || !raw) {
            std::fprintf(stderr, "flood %d failed: %s\n", flood + 1, ran ? "bytes missing" : why.c_str());
            return 1;
        }
        worker_mbps.add(static_cast<double>(bytes) / 1e6 / ran->seconds);
        raw_mbps.add(*raw);
        after.add(held());
        std::fprintf(stderr, "flood %d: worker %.1f MB/s, raw pipe %.1f MB/s; held %.1f MiB (before the floods %.1f)\n",
                     flood + 1, worker_mbps.values().back(), *raw, after.values().back(), before.values().front());
    }
    std::printf("worker process output, %d floods of %llu MB: median (lowest-highest)\n", floods,
                static_cast<unsigned long long>(bytes / 1'000'000));
    std::printf("  worker output events    %s MB/s\n", vantrel::bench::median_and_spread(worker_mbps, 1).c_str());
    std::printf("  raw pipe read           %s MB/s\n", vantrel::bench::median_and_spread(raw_mbps, 1).c_str());
    std::printf("resident memory of vantrel's processes, once the engine has let go of its garbage\n");
    std::printf("  before the floods       %.1f MiB\n", before.values().front());
    for (int flood = 0; flood < floods; ++flood)
        std::printf("  after flood %d           %.1f MiB (%+.1f)\n", flood + 1, after.values()[flood],
                    after.values()[flood] - before.values().front());
    vantrel::bench::print_summary("worker process output MB/s, events vs raw pipe", worker_mbps, raw_mbps, 1);
    vantrel::bench::print_summary("RSS after each output flood vs before, MiB", after, before, 1);
    return 0;
}
