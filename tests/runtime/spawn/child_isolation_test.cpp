// What a child must not take over from its parent: descriptors, ignored signals,
// blocked signals.
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "runtime/spawn/process_test_support.h"
#include "runtime/spawn/spawn.h"
#include "support/temp_dir.h"

namespace vantrel::process {
namespace {

using testing::read_all;
using vantrel::testing::TempDir;

TEST(ChildIsolation, InheritsNoOtherDescriptor) {
    TempDir dir{"vantrel-process"};
    const auto marker = dir.write("vantrel-marker", "x");
    // Descriptors without CLOEXEC, as a careless library would leave them; one of them
    // high enough that the child's own descriptors never take its number.
    UniqueFd file(::open(marker.c_str(), O_RDONLY));
    UniqueFd high(::fcntl(file.get(), F_DUPFD, 100));
    int raw[2];
    ASSERT_EQ(::pipe(raw), 0);
    UniqueFd pipe_read(raw[0]), pipe_write(raw[1]);
    ASSERT_TRUE(file && high);

    // Both ways of starting a child: posix_spawn, and fork and exec for a parent-death signal.
    for (const int death_signal : {0, SIGKILL}) {
        SCOPED_TRACE(death_signal);
        auto child = spawn(SpawnSpec{.program = "/bin/ls", .args = {"-l", "/proc/self/fd"}, .out = Stdio::pipe,
                                     .err = Stdio::null, .parent_death_signal = death_signal});
        ASSERT_TRUE(child) << child.error().message;
        const std::string listing = read_all(child->take_stdout().get());
        ASSERT_TRUE(child->wait());

        std::set<int> fds;
        int pipes = 0;
        std::istringstream lines(listing);
        for (std::string line; std::getline(lines, line);) {
            const auto arrow = line.find(" -> ");
            if (arrow == std::string::npos) continue;
            const std::string target = line.substr(arrow + 4);
            const int fd = std::stoi(line.substr(line.rfind(' ', arrow - 1) + 1));
            fds.insert(fd);
            if (target.starts_with("pipe:")) ++pipes;
            EXPECT_EQ(target.find("vantrel-marker"), std::string::npos) << line;
            if (fd > 2) {
                EXPECT_TRUE(target.starts_with("/proc/")) << "only ls's own listing may be open: " << line;
            }
        }
        EXPECT_TRUE(fds.contains(0) && fds.contains(1) && fds.contains(2)) << listing;
        EXPECT_FALSE(fds.contains(100)) << listing;
        EXPECT_EQ(pipes, 1) << "stdout only:\n" << listing;
    }
}

// The parent in the worst state a program can be in when it starts a child: signals
// ignored (as our programs ignore SIGPIPE), handled and blocked.
class HostileSignalState : public ::testing::Test {
protected:
    static void handler(int) {}

    void SetUp() override {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        struct sigaction handle {};
        handle.sa_handler = &handler;
        ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &saved_pipe_), 0);
        ASSERT_EQ(::sigaction(SIGHUP, &ignore, &saved_hup_), 0);
        ASSERT_EQ(::sigaction(SIGUSR2, &handle, &saved_usr2_), 0);
        sigemptyset(&blocked_);
        sigaddset(&blocked_, SIGUSR1);
        sigaddset(&blocked_, SIGTERM);
        ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &blocked_, &saved_mask_), 0);
    }
    void TearDown() override {
        ::pthread_sigmask(SIG_SETMASK, &saved_mask_, nullptr);
        ::sigaction(SIGPIPE, &saved_pipe_, nullptr);
        ::sigaction(SIGHUP, &saved_hup_, nullptr);
        ::sigaction(SIGUSR2, &saved_usr2_, nullptr);
    }

    // The hexadecimal mask after `field` ("SigIgn:") in the child's /proc/self/status.
    static std::string mask_field(const std::string& status, const std::string& field) {
        const auto at = status.find(field);
        if (at == std::string::npos) return "<missing>";
        std::istringstream rest(status.substr(at + field.size()));
        std::string mask;
        rest >> mask;
        return mask;
    }

    sigset_t blocked_;
    sigset_t saved_mask_;
    struct sigaction saved_pipe_ {}, saved_hup_ {}, saved_usr2_ {};
};

TEST_F(HostileSignalState, ChildStartsWithDefaultDispositionsAndAnEmptyMask) {
    for (const int death_signal : {0, SIGKILL}) {
        SCOPED_TRACE(death_signal);
        auto child = spawn(SpawnSpec{.program = "/bin/cat", .args = {"/proc/self/status"}, .out = Stdio::pipe,
                                     .parent_death_signal = death_signal});
        ASSERT_TRUE(child) << child.error().message;
        const std::string status = read_all(child->take_stdout().get());
        ASSERT_TRUE(child->wait());

        EXPECT_EQ(mask_field(status, "SigIgn:"), "0000000000000000") << "SIGPIPE and SIGHUP must not stay ignored";
        EXPECT_EQ(mask_field(status, "SigBlk:"), "0000000000000000");
        EXPECT_EQ(mask_field(status, "SigCgt:"), "0000000000000000");
    }

    // And the parent keeps its own mask.
    sigset_t now;
    ASSERT_EQ(::pthread_sigmask(SIG_SETMASK, nullptr, &now), 0);
    EXPECT_TRUE(sigismember(&now, SIGUSR1) && sigismember(&now, SIGTERM));
    EXPECT_FALSE(sigismember(&now, SIGINT));
}

TEST_F(HostileSignalState, WritingToAClosedPipeKillsTheChildWithSigpipe) {
    // "yes" writes until its reader is gone; with SIGPIPE at its default it dies of it.
    auto child = spawn(SpawnSpec{.program = "/usr/bin/yes", .out = Stdio::pipe});
    ASSERT_TRUE(child) << child.error().message;
    {
        UniqueFd out = child->take_stdout();
        char buf[16];
        ASSERT_GT(::read(out.get(), buf, sizeof buf), 0);
    }
    auto status = child->wait();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->describe(), "signal: 13 (SIGPIPE)");
}

}  // namespace
}  // namespace vantrel::process
