// Detached application executables: the reply, the error text, and a child that is
// reaped although nobody supervises it.
#include <chrono>
#include <fstream>
#include <thread>
#include <string>

#include <gtest/gtest.h>

#include "base/json/value.h"
#include "system/supervision/detached_launch.h"
#include "support/event_wait.h"

namespace vantrel::system {
namespace {

// The state letter of /proc/<pid>/stat, or 0 once the process is gone.
char process_state(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return 0;
    const auto close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() ? 0 : line[close + 2];
}

TEST(DetachedLaunch, RepliesWithThePidAndTheChildIsReaped) {
    auto reply = spawn_application_executable("/bin/sh", {"-c", "exit 0"}, {{"VANTREL_X", "1"}});
    ASSERT_TRUE(reply) << reply.error().message;
    const auto value = json::Value::parse(*reply);
    ASSERT_TRUE(reply->starts_with("{\"detached\":true,\"id\":")) << *reply;
    const int pid = value.at("id").get<int>();
    ASSERT_GT(pid, 0);
    // The background reaper collects it: no zombie is left. Poll /proc, within the bound of any event.
    const auto deadline = std::chrono::steady_clock::now() + test_support::kEventLimit;
    while (process_state(pid) != 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    EXPECT_EQ(process_state(pid), 0) << "the detached child was not reaped";
}

TEST(DetachedLaunch, MissingExecutableText) {
    auto reply = spawn_application_executable("/nonexistent/app", {}, {});
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().message,
              "could not start application executable /nonexistent/app: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace vantrel::system
