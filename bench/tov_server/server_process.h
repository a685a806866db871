// A server under measure in a process of its own: started with its standard streams piped,
// ready once a line of its standard output says so, stopped through its standard input.
// Its standard error is read all along, as a supervisor reads it, and only its last part is
// kept, for reporting a failure: a long run logs far more than is worth holding.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "base/error.h"
#include "runtime/spawn/child.h"
#include "runtime/spawn/spawn.h"

namespace vantrel::bench {

class ServerProcess {
public:
    // Starts `spec` with all three standard streams piped.
    static ErrorOr<std::unique_ptr<ServerProcess>> start(process::SpawnSpec spec);
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
    // Kills the server if it still runs.
    ~ServerProcess();

    // Reads standard output until a line contains `text`.
    ErrorOr<void> wait_for_line(std::string_view text, std::chrono::milliseconds limit);
    // Writes `message` to standard input and closes it, then waits for the exit; a server
    // still running after `limit` is killed.
    void stop(std::string_view message, std::chrono::milliseconds limit);
    [[nodiscard]] int pid() const noexcept { return child_.pid(); }
    // The last part of what the server wrote to standard error.
    [[nodiscard]] std::string error_tail() const;

private:
    explicit ServerProcess(process::Child child);
    void keep_error_tail(std::string_view bytes);

    process::Child child_;
    UniqueFd in_, out_;
    std::string pending_out_;
    mutable std::mutex tail_mutex_;
    std::string tail_;
    std::thread error_reader_;
};

}  // namespace vantrel::bench
