// Starts the real tov-subsystem for a test and speaks its line protocol: control lines on
// its standard output, commands on its standard input; its log (standard error) is kept.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/spawn/child.h"
#include "runtime/spawn/exit_status.h"
#include "support/event_wait.h"

namespace vantrel::testing {

using namespace std::chrono_literals;

std::string tov_subsystem_path();

struct TovOptions {
    std::vector<std::string> args;
    bool default_args = true;  // with no args: --resource-dir <a temporary folder>
    std::vector<std::pair<std::string, std::string>> env;
    std::vector<std::string> env_unset;
    std::optional<std::string> cwd;
    // A command that the program is started through, which must exec it in its own process
    // (so pid() stays the program's), e.g. {"prlimit", "--nofile=64:64", "--"}.
    std::vector<std::string> launcher;
};

// Until the test stops it, closes its input or waits for its exit, every wait of the test ends
// once it has ended (see test_support::ProgramWatch), and so does a read of its control lines.
class TovProcess {
public:
    explicit TovProcess(TovOptions options = {});
    ~TovProcess();

    // The next control line, or nothing when none arrives in time or the output ended.
    std::optional<std::string> next_line(std::chrono::milliseconds timeout = test_support::kEventLimit);
    // Reads control lines until one contains `text`; returns it.
    std::optional<std::string> line_containing(std::string_view text,
                                               std::chrono::milliseconds timeout = test_support::kEventLimit);
    // Starts and waits for the "ready" line.
    bool wait_ready(std::chrono::milliseconds timeout = test_support::kEventLimit);

    void write_stdin(std::string_view bytes);
    void close_stdin();
    // Sends {"event":"stop"} and a line feed.
    void stop();

    // Waits for the exit; nullopt on time-out.
    std::optional<process::ExitStatus> wait_exit(std::chrono::milliseconds timeout = test_support::kEventLimit);
    // Everything written to standard error so far: what the program logged before a control
    // line was written is in it once that line has been read.
    std::string log() const;
    // Waits until the log contains `text`.
    bool log_contains(std::string_view text, std::chrono::milliseconds timeout = test_support::kEventLimit) const;
    // Waits until the log contains `text` at least `times` times.
    bool log_count_reaches(std::string_view text, std::size_t times,
                           std::chrono::milliseconds timeout = test_support::kEventLimit) const;
    // Every control line read so far.
    const std::vector<std::string>& lines() const { return lines_; }
    int pid() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::vector<std::string> lines_;
};

}  // namespace vantrel::testing
