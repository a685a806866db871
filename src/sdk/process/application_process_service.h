// The processes that applications run under supervision, and which application owns each.
// One for the program, kept until exit. Every operation takes the service's lock, served in
// arrival order, for its work on the table and the process manager (a start, asking for a
// stop); the wait of a stop until the child has ended (up to the grace and the kill) holds no
// lock, so stops run apart from each other and the calls of other applications go on meanwhile.
//
// Each child leads a process group of its own: a stop closes its stdin, waits for the grace
// period, then kills the whole group, and every child is reaped by its supervisor. Its output
// is read only as fast as the main window takes the events (output_chunks_in_flight).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "base/error.h"
#include "shell/dispatch/page_events.h"
#include "runtime/mutex.h"
#include "system/supervision/process_description.h"
#include "system/supervision/process_manager.h"

namespace vantrel::sdk::process {

// Where the events of a supervised process go, one "application://process" payload (compact
// JSON text) at a time. `taken` (empty for the events that carry no output) must run exactly
// once, when the main window has taken the event or it could not reach it: the process's output
// is read on only then.
using ProcessEventEmitter = std::function<void(std::string payload_json, dispatch::EventTaken taken)>;

// Output chunks (of at most 4096 bytes) of one process on their way to the main window at once.
inline constexpr std::size_t output_chunks_in_flight = 16;

struct ProcessLaunch {
    std::string application_id;
    std::filesystem::path program;  // resolved inside the application's package
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> env;
};

class ApplicationProcessService {
public:
    explicit ApplicationProcessService(std::chrono::nanoseconds stop_grace = system::default_stop_grace)
        : stop_grace_(stop_grace) {}
    ApplicationProcessService(const ApplicationProcessService&) = delete;
    ApplicationProcessService& operator=(const ApplicationProcessService&) = delete;

    // Starts the program under supervision, records the owner and forwards every event of the
    // process to `emit` until its last one. The process id, or the manager's error text
    // ("application is shutting down" once shut_down has begun).
    boost::asio::awaitable<ErrorOr<std::uint64_t>> run(ProcessLaunch launch, ProcessEventEmitter emit);
    // Queues the bytes for the process's stdin; replies once they are queued.
    boost::asio::awaitable<ErrorOr<void>> write(std::string application_id, std::uint64_t process_id,
                                                std::string bytes);
    // Stops the process and waits for its end (without the lock); the record goes whatever the
    // outcome.
    boost::asio::awaitable<ErrorOr<void>> stop(std::string application_id, std::uint64_t process_id);
    // Stops the application's processes all at once and waits for them (without the lock); the
    // first failure's text is the result, and each process whose stop failed keeps its record.
    boost::asio::awaitable<ErrorOr<void>> stop_application(std::string application_id);
    // At exit: refuses new runs from now on and stops every process, all at once.
    boost::asio::awaitable<void> shut_down();

private:
    ErrorOr<void> ensure_owner(const std::string& application_id, std::uint64_t process_id) const;
    boost::asio::awaitable<void> forget(std::uint64_t process_id);

    std::chrono::nanoseconds stop_grace_;
    rt::AsyncMutex lock_;
    // Guarded by lock_.
    system::ProcessManager manager_;
    std::map<std::uint64_t, std::string> owners_;
    bool shutting_down_ = false;
};

}  // namespace vantrel::sdk::process
