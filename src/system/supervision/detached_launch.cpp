/*
 * Starts a program with its standard streams on the null device and describes the result as JSON
 * text, keeping no handle to the child.
 */
#include "system/supervision/detached_launch.h"

#include <fmt/format.h>

#include "base/json/value.h"
#include "runtime/spawn/spawn.h"

namespace vantrel::system {

ErrorOr<std::string> spawn_application_executable(const std::filesystem::path& executable,
                                                  const std::vector<std::string>& args,
                                                  const std::vector<std::pair<std::string, std::string>>& env) {
    process::SpawnSpec what;
    what.program = executable.string();
    what.args = args;
    what.env_set = env;
    what.in = process::Stdio::null;
    what.out = process::Stdio::null;
    what.err = process::Stdio::null;
    // spawn_detached hands the child to the background reaper: it never becomes a zombie.
    auto pid = process::spawn_detached(what);
    // The pid may be read only past this check; the error text names both the executable and the
    // cause.
    if (!pid) {
        return make_error(
            fmt::format("could not start application executable {}: {}", executable.string(), pid.error().message));
    }
    // An ordered object writes its members in the order they are assigned, so "detached" comes
    // before "id".
    json::OrderedValue reply = json::OrderedValue::object();
    reply["detached"] = true;
    reply["id"] = *pid;
    return json::write(reply);
}

}  // namespace vantrel::system
