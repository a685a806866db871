/*
 * Turns a launch request into a running client process. The request is checked first, then the
 * executable is looked for root by root, and only then is the process started, so a refused
 * request never leads to a search. Errors travel back as results up to
 * submit_platform_client_launch, which drops them.
 */
#include "deep_link/client_launch.h"

#include <sys/stat.h>

#include <fmt/format.h>

#include "packages/paths/application_roots.h"
#include "deep_link/launch_admission.h"
#include "base/program_version.h"
#include "runtime/blocking.h"
#include "runtime/spawn/spawn.h"
#include "runtime/runtime.h"

namespace vantrel::deep_link {

namespace {

// A path that cannot be examined counts as absent, so the search goes on to the next candidate.
bool is_regular_file_at(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The plain name comes before the one with the target triple, so it wins when a root holds both.
std::vector<std::filesystem::path> candidates_in(const std::filesystem::path& root) {
    const auto client = root / packages::kPlatformFolder / "bin" / kClientProgram;
    auto suffixed = client;
    suffixed.replace_filename(fmt::format("{}-{}", kClientProgram, kTargetTriple));
    return {client, suffixed};
}

}  // namespace

std::vector<std::string> client_arguments(const PlatformClientLaunch& launch) {
    return {"-s", launch.server, "-t", launch.title, "-r", std::string(kProgramVersion), "-m"};
}

ErrorOr<std::filesystem::path> find_platform_client(std::span<const std::filesystem::path> roots) {
    for (const auto& root : roots) {
        for (const auto& candidate : candidates_in(root)) {
            if (!is_regular_file_at(candidate)) continue;
            std::error_code ec;
            // The error_code overload keeps a failure, such as a file removed since the check
            // above, from being thrown.
            auto canonical = std::filesystem::canonical(candidate, ec);
            if (ec)
                return make_error(fmt::format("could not resolve platform client {}: {}", candidate.string(),
                                              Error::from_errno(ec.value()).message));
            return canonical;
        }
    }
    return make_error("the Platform application client executable is not installed");
}

ErrorOr<void> launch_platform_client_from(std::span<const std::filesystem::path> roots, PlatformClientLaunch launch) {
    // From here on launch holds the rewritten server, which is the text the client receives.
    launch = TRY(check_client_launch(std::move(launch)));
    const auto client = TRY(find_platform_client(roots));
    process::SpawnSpec command;
    command.program = client.string();
    command.args = client_arguments(launch);
    command.in = process::Stdio::null;
    command.out = process::Stdio::null;
    command.err = process::Stdio::null;
    if (auto started = process::spawn_detached(command); !started)
        return make_error(fmt::format("could not start {}: {}", client.string(), started.error().message));
    return {};
}

ErrorOr<void> launch_platform_client(PlatformClientLaunch launch) {
    const auto roots = TRY(packages::application_roots());
    return launch_platform_client_from(roots, std::move(launch));
}

void submit_platform_client_launch(rt::Runtime& runtime, PlatformClientLaunch launch) {
    // The closure owns the request, since it may run after this call has returned; it is mutable
    // so that the request can be moved out.
    auto work = [launch = std::move(launch)]() mutable { (void)launch_platform_client(std::move(launch)); };
    rt::run_blocking_detached(std::move(work), runtime.blocking_executor());
}

}  // namespace vantrel::deep_link
