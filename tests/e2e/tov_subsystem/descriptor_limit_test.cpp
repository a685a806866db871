// tov-subsystem and its descriptor limit: it raises the soft limit to the hard one at start, and
// when every descriptor is taken by idle connections it waits for one to be freed instead of
// retrying the failed accept at once, then serves again.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/fs/unique_fd.h"
#include "support/net_clients.h"
#include "support/tov_process.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The soft and hard "Max open files" of a process, from /proc/<pid>/limits.
std::optional<std::pair<std::string, std::string>> open_files_limits(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/limits");
    for (std::string line; std::getline(in, line);) {
        if (!line.starts_with("Max open files")) continue;
        std::istringstream fields(line.substr(std::string_view("Max open files").size()));
        std::pair<std::string, std::string> limits;
        fields >> limits.first >> limits.second;
        return limits;
    }
    return std::nullopt;
}

std::size_t open_descriptors(int pid) {
    std::error_code ec;
    std::size_t n = 0;
    for (fs::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", ec), end; !ec && it != end; it.increment(ec))
        ++n;
    return n;
}

// User plus system CPU time of a process so far, from /proc/<pid>/stat.
std::chrono::duration<double> cpu_time(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The fields after the command name (which may hold blanks) start at its closing parenthesis:
    // state is field 3, utime field 14 and stime field 15.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string skip;
    for (int field = 3; field < 14; ++field) fields >> skip;
    double utime = 0, stime = 0;
    fields >> utime >> stime;
    return std::chrono::duration<double>((utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK)));
}

// A connection to the server that never sends anything.
UniqueFd idle_connection() {
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(kTovPort);
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (!fd || ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) return {};
    return fd;
}

bool wait_until(auto condition, std::chrono::seconds bound = std::chrono::seconds(20)) {
    for (auto deadline = Clock::now() + bound; Clock::now() < deadline;) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

TEST(DescriptorLimit, SoftLimitIsRaisedToTheHardLimitAtStart) {
    TovProcess tov({.launcher = {"prlimit", "--nofile=256:512", "--"}});
    ASSERT_TRUE(tov.wait_ready());
    EXPECT_EQ(open_files_limits(tov.pid()), std::make_pair(std::string("512"), std::string("512")));
}

// Soft and hard limit are equal, so raising the soft one cannot help: the idle connections take
// every descriptor and the rest wait in the listener's queue.
TEST(DescriptorLimit, ExhaustedDescriptorsNeitherSpinNorStopTheServer) {
    constexpr int kLimit = 64;
    const std::string limit_text = std::to_string(kLimit);
    TovProcess tov({.launcher = {"prlimit", "--nofile=" + limit_text + ":" + limit_text, "--"}});
    ASSERT_TRUE(tov.wait_ready());
    ASSERT_EQ(open_files_limits(tov.pid()), std::make_pair(limit_text, limit_text));

    // More than the limit, and fewer than the limit plus the listener's queue (128), so that
    // every connect completes.
    std::vector<UniqueFd> idle;
    for (int i = 0; i < kLimit + 40; ++i) {
        idle.push_back(idle_connection());
        ASSERT_TRUE(idle.back()) << "connection " << i;
    }
    ASSERT_TRUE(wait_until([&] { return open_descriptors(tov.pid()) >= kLimit; }))
        << "the server holds " << open_descriptors(tov.pid()) << " descriptors";

    // While the queue holds connections it cannot take, the server mostly waits. The bound is
    // generous: retrying at once keeps a whole core busy.
    const auto cpu_before = cpu_time(tov.pid());
    const auto wall_before = Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const std::chrono::duration<double> wall = Clock::now() - wall_before;
    const auto cpu = cpu_time(tov.pid()) - cpu_before;
    EXPECT_LT(cpu.count(), 0.3 * wall.count()) << "CPU " << cpu.count() << " s in " << wall.count() << " s";

    idle.clear();
    auto answer = http_request("GET", "/debug/ping");
    EXPECT_EQ(answer.result_int(), 200) << answer.body();
}

}  // namespace
}  // namespace vantrel::testing
