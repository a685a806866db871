// Finding the client window program under the application roots and starting it for a
// deep link: "-s" server, "-t" title, "-r" "1.0.4", "-m".
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/target_triple.h"
#include "deep_link/platform_client_launch.h"

namespace vantrel::rt {
class Runtime;
}

namespace vantrel::deep_link {

inline constexpr std::string_view kClientProgram = "vantrel-client";

// The arguments the client is started with.
std::vector<std::string> client_arguments(const PlatformClientLaunch& launch);

// The first regular file (links followed) among <root>/dev.vantrel.platform/bin/vantrel-client
// and .../vantrel-client-x86_64-unknown-linux-gnu, root by root, in canonical form. Fails with
// "the Platform application client executable is not installed", or with "could not resolve
// platform client {}: {}" when the chosen path cannot be made canonical (no later candidate is
// tried then).
ErrorOr<std::filesystem::path> find_platform_client(std::span<const std::filesystem::path> roots);

// Checks the launch (check_client_launch), finds the client under `roots` and starts it with
// all three standard streams on /dev/null, the program's own folder and environment. Returns
// once the client runs; it is reaped in the background when it exits. Fails with the check's
// text, the search's text, or "could not start {}: {}". Blocking: run it on the blocking pool.
ErrorOr<void> launch_platform_client_from(std::span<const std::filesystem::path> roots, PlatformClientLaunch launch);

// The same under packages::application_roots().
ErrorOr<void> launch_platform_client(PlatformClientLaunch launch);

// Runs launch_platform_client on the runtime's blocking pool and returns at once; the
// outcome is dropped.
void submit_platform_client_launch(rt::Runtime& runtime, PlatformClientLaunch launch);

}  // namespace vantrel::deep_link
