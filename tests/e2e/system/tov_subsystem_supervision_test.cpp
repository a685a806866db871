// vantrel's subsystem manager running the real tov-subsystem as subsystem "tov", the way
// the host registers it.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/runtime.h"
#include "support/temp_dir.h"
#include "support/tov_process.h"
#include "system/subsystem/subsystem_manager.h"
#include "system/subsystem_events.h"

namespace vantrel::system {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;
using Steps = std::vector<std::string>;

// The OS process ids of this process's children, from every thread's list.
std::vector<std::string> child_pids() {
    // The kernel lists children under the thread that started them, so reading only the main
    // thread's list would miss a process started by a runtime worker.
    std::vector<std::string> pids;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream children(task.path() / "children");
        for (std::string pid; children >> pid;) pids.push_back(pid);
    }
    return pids;
}

// The subsystem counts as ready once it prints a JSON event named "ready", with 30 seconds
// allowed. Its resources and its data folder both lie in the test's temporary folder, so no user
// data is touched.
SubsystemDefinition tov_definition(const std::filesystem::path& resources) {
    SubsystemDefinition d;
    d.readiness = Readiness{Readiness::JsonEvent{"ready", 30s}};
    d.program = vantrel::testing::tov_subsystem_path();
    d.args = {"--resource-dir", resources.string()};
    d.env = {{"VANTREL_RESOURCE_DIR", resources.string()}, {"XDG_DATA_HOME", (resources / "data").string()}};
    d.stop_message = "{\"event\":\"stop\"}\n";
    d.stop_grace = 10s;
    d.new_process_group = true;
    return d;
}

TEST(TovSubsystemSupervision, StartsReadyAndStopsWithItsStopMessage) {
    // Sixteen characters of JSON plus the newline that ends the line make 17.
    ASSERT_EQ(std::string("{\"event\":\"stop\"}\n").size(), 17u);
    const vantrel::testing::TempDir resources("tov-supervision");
    auto events = std::make_shared<testing::EventLog>();
    SubsystemManager manager(events);
    ASSERT_TRUE(register_subsystem(manager, "tov", tov_definition(resources.path())));
    rt::Runtime runtime{2};

    auto started = runtime.block_on(start_system_sequence(&manager));
    ASSERT_TRUE(started) << format_subsystem_error(started.error());
    // The only subsystem gets process id 1, the key used for the process table below.
    EXPECT_EQ(*started, (std::vector<std::uint64_t>{1}));
    // Shows that the helper does see the running child, which gives the empty list at the end its
    // meaning.
    EXPECT_EQ(child_pids().size(), 1u);

    // Stopped on its own first, so its exit status can still be read from the table.
    ASSERT_TRUE(runtime.block_on(stop_subsystem(&manager, "tov")));
    const auto state = runtime.block_on(manager.process_manager.processes.at(1).shared_state->get());
    EXPECT_EQ(state, (ProcessState{ProcessState::Exited{0}}));
    ASSERT_TRUE(runtime.block_on(stop_system(&manager)));

    // The whole list is compared, so an extra, missing or reordered step fails the test.
    EXPECT_EQ(events->steps(), (Steps{"starting", "subsystemStarting:tov", "subsystemRunning:tov", "running",
                                      "stopping", "stopped"}));
    const auto output = events->output_of("tov");
    // At least "starting", "ready" and "stopped"; other lines may come between the first and the
    // last.
    ASSERT_GE(output.size(), 3u);
    EXPECT_EQ(output.front(), "starting");
    EXPECT_NE(std::find(output.begin(), output.end(), "ready"), output.end());
    EXPECT_EQ(output.back(), "stopped");
    // A child that ended but was not waited for would still be listed, so this also shows that it
    // was reaped.
    EXPECT_TRUE(child_pids().empty());
}

}  // namespace
}  // namespace vantrel::system
