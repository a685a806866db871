// The fixture package "Worker flood" (tests/fixtures/packages/worker-flood) in a running vantrel:
// its worker runs a process that writes a given number of bytes to its standard output as fast
// as it can, and counts the bytes of the output events it receives.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "e2e/vantrel/vantrel_run.h"
#include "e2e/vantrel/web_driver.h"

namespace vantrel::e2e {

// Puts the package among the user's applications, before vantrel starts.
void install_worker_flood(const UserFolders& folders);

// Opens the package's view from the application bar and leaves the driver in the view's frame,
// once the view is connected to its worker. False when it never connected.
bool open_worker_flood(WebDriver& driver);

struct Flood {
    std::uint64_t received = 0;  // the bytes of the output events the worker received
    double seconds = 0;          // from the request to the process's end, as the worker saw it
};

// One flood of `bytes`, from the view's request to the end of the process. Nothing when it did
// not end within the limit; `why` then says what the worker last reported.
std::optional<Flood> run_worker_flood(WebDriver& driver, std::uint64_t bytes, std::string* why);

}  // namespace vantrel::e2e
