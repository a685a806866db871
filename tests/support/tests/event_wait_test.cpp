// The tests' waits and the programs they watch: a program that has ended ends every wait at once
// with how it ended, and what it did before it ended still counts.
#include "support/event_wait.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <filesystem>
#include <string>
#include <utility>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "runtime/spawn/spawn.h"
#include "support/program_end.h"
#include "support/temp_dir.h"

namespace vantrel::test_support {
namespace {

using ::testing::HasSubstr;

// A shell script run as a watched program, its standard error kept.
class WatchedScript {
public:
    explicit WatchedScript(const std::string& script) {
        process::SpawnSpec spec;
        spec.program = "/bin/sh";
        spec.args = {"-c", script};
        spec.err = process::Stdio::pipe;
        auto child = process::spawn(spec);
        EXPECT_TRUE(child) << child.error().message;
        if (!child) return;
        child_.emplace(std::move(*child));
        err_ = child_->take_stderr();
        watch_ = watch_child("sh", *child_, status_, [this] { return error_output(); });
    }
    ~WatchedScript() {
        watch_.reset();
        if (child_ && !status_) {
            (void)child_->kill(SIGKILL);
            (void)child_->wait();
        }
    }
    // Blocks until the script has ended, leaving it for the watch to reap.
    void wait_for_end_unreaped() const {
        siginfo_t info{};
        while (::waitid(P_PIDFD, static_cast<id_t>(child_->pidfd()), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
        }
    }
    // All of standard error: the script has ended when the watch asks.
    std::string error_output() {
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(err_.get(), buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return error_;
            error_.append(buffer, static_cast<std::size_t>(got));
        }
    }

private:
    std::optional<process::Child> child_;
    std::optional<process::ExitStatus> status_;
    UniqueFd err_;
    std::string error_;
    std::unique_ptr<ProgramWatch> watch_;
};

TEST(EventWait, AProgramThatEndsEndsTheWaitAtOnceAndSaysHow) {
    struct Case {
        const char* script;
        const char* status;
        const char* error_tail;
    };
    const Case cases[] = {
        {"echo 'starting' >&2; echo 'could not initialise GTK: no display' >&2; exit 3", "exit status: 3",
         "its standard error ends with:\nstarting\ncould not initialise GTK: no display\n"},
        {"kill -9 $$", "signal: 9 (SIGKILL)", "its standard error is empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        WatchedScript program(c.script);
        const auto started = std::chrono::steady_clock::now();
        const Waited waited = poll_until(kEventLimit, [] { return false; });
        const auto took = std::chrono::steady_clock::now() - started;
        EXPECT_FALSE(waited);
        ASSERT_TRUE(waited.program_ended);
        EXPECT_THAT(*waited.program_ended, HasSubstr(std::string(") ended: ") + c.status + "; "));
        EXPECT_THAT(*waited.program_ended, HasSubstr(c.error_tail));
        EXPECT_LT(took, kEventLimit / 3) << "the wait went on after the program had ended";
    }
}

TEST(EventWait, WhatTheProgramDidBeforeItEndedStillCounts) {
    vantrel::testing::TempDir folder("event-wait");
    const auto flag = folder.path() / "done";
    WatchedScript program("touch '" + flag.string() + "'");
    // The first look comes only once the program has ended: only a look after its end sees the file.
    bool first_look = true;
    EXPECT_TRUE(poll_until(kEventLimit, [&] {
        if (std::exchange(first_look, false)) {
            program.wait_for_end_unreaped();
            return false;
        }
        return std::filesystem::exists(flag);
    }));
}

}  // namespace
}  // namespace vantrel::test_support
