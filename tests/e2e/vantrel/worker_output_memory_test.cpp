// A package's worker that reads floods of process output, in the real program: each flood is
// 400 MB that the worker receives whole, and what vantrel's processes hold afterwards (vantrel,
// WebKit's web and network processes) must not grow from flood to flood. The first flood may
// raise what the engine keeps for later. Right after a flood the web process still holds up to
// some 200 MiB of garbage, which it lets go in steps over the next ten seconds or so; what is
// held is read once it has stopped falling. The third flood is compared with the first and may
// leave at most 80 MiB more. Here it leaves under 15 MiB more, and about 40 MiB on a machine busy
// with other work (the engine keeps more when the worker lags behind the output); a fault that
// keeps an eighth of each flood's bytes leaves 95 MiB more, and the one this test was written for
// (relaying the output by window messages) left about 160 MiB more.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "e2e/vantrel/vantrel_run.h"
#include "e2e/vantrel/web_driver.h"
#include "e2e/vantrel/worker_flood.h"
#include "support/process_memory.h"

namespace vantrel::e2e {
namespace {

constexpr std::uint64_t kFloodBytes = 400'000'000;
constexpr int kFloods = 3;

// What vantrel's processes hold once the engine has let go of its garbage, and their names and sizes.
double held_mib(int root, std::string* processes) {
    std::vector<test_support::ProcessMemory> memory;
    const double mib = test_support::held_tree_rss_mib(root, is_fake_tov_subsystem, &memory);
    processes->clear();
    for (const auto& p : memory) *processes += " " + p.name + " " + std::to_string(p.rss_kib / 1024) + " MiB";
    return mib;
}

TEST(WorkerOutputMemory, FloodsOfProcessOutputLeaveNothingBehind) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run through ctest)";
    UserFolders folders;
    install_worker_flood(folders);
    const int inspector = free_loopback_port();
    auto app = VantrelProcess::start(folders, {.env = fake_subsystem_env("ready"), .inspector_port = inspector});
    ASSERT_TRUE(app);
    std::string why;
    auto driver = WebDriver::attach(inspector, &why);
    ASSERT_TRUE(driver) << why << "\n" << app->error_output();
    ASSERT_TRUE(open_worker_flood(*driver)) << app->error_output();

    std::string processes;
    const double before = held_mib(app->pid(), &processes);
    std::printf("before the floods: %.1f MiB (%s)\n", before, processes.c_str());
    std::vector<double> held;
    for (int flood = 1; flood <= kFloods; ++flood) {
        auto ran = run_worker_flood(*driver, kFloodBytes, &why);
        ASSERT_TRUE(ran) << why << "\n" << app->error_output();
        EXPECT_EQ(ran->received, kFloodBytes);
        held.push_back(held_mib(app->pid(), &processes));
        std::printf("flood %d: %.1f s, %.1f MB/s; held %+.1f MiB (%s)\n", flood, ran->seconds,
                    static_cast<double>(kFloodBytes) / 1e6 / ran->seconds, held.back() - before, processes.c_str());
    }
    EXPECT_LT(held[2] - held[0], 80.0) << "each flood leaves memory behind: " << held[0] - before << ", "
                                        << held[1] - before << ", " << held[2] - before << " MiB";
}

}  // namespace
}  // namespace vantrel::e2e
