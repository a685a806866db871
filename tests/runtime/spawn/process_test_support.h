// Helpers shared by the child-process tests.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "runtime/spawn/spawn.h"
#include "base/fs/unique_fd.h"
#include "support/event_wait.h"

namespace vantrel::process::testing {

inline SpawnSpec shell(std::string script) {
    SpawnSpec what;
    what.program = "/bin/sh";
    what.args = {"-c", std::move(script)};
    return what;
}

// Everything up to the end of input, read blocking.
inline std::string read_all(int fd) {
    std::string out;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

// One line (without its LF), read byte by byte so nothing after it is consumed.
inline std::string read_line(int fd) {
    std::string line;
    char c;
    while (::read(fd, &c, 1) == 1 && c != '\n') line += c;
    return line;
}

// The state letter and parent pid from /proc/<pid>/stat; empty when there is no such process.
struct ProcStat {
    char state;
    int ppid;
};
inline std::optional<ProcStat> proc_stat(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(in, text)) return std::nullopt;
    const auto close = text.rfind(')');  // the command name may hold spaces
    if (close == std::string::npos) return std::nullopt;
    std::istringstream rest(text.substr(close + 1));
    ProcStat stat{};
    rest >> stat.state >> stat.ppid;
    return stat;
}

// True once `pid` is no longer a child of ours (reaped, zombie or not), within a bounded time.
inline bool eventually_not_our_child(int pid, std::chrono::seconds limit = test_support::kEventLimit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        const auto stat = proc_stat(pid);
        if (!stat || stat->ppid != ::getpid()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// True once `pid` is gone or a zombie (its own parent's business), within a bounded time.
inline bool eventually_dead(int pid, std::chrono::seconds limit = test_support::kEventLimit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        const auto stat = proc_stat(pid);
        if (!stat || stat->state == 'Z') return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

}  // namespace vantrel::process::testing
