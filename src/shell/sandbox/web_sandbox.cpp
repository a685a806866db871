#include "shell/sandbox/web_sandbox.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include <fmt/format.h>

#include "runtime/spawn/spawn.h"

namespace vantrel::shell {

namespace {

constexpr std::string_view kCannotStart = "the web sandbox cannot start: ";
// WebKit's own switch to start web processes without the sandbox.
constexpr const char* kDangerousSwitch = "WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS";
// What bwrap says of its failure is a line or two; more is not read.
constexpr std::size_t kMostErrorText = 4096;

std::unexpected<Error> cannot_start(std::string_view why) { return make_error(fmt::format("{}{}", kCannotStart, why)); }

bool executable_file(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::is_regular_file(path, ignored) && ::access(path.c_str(), X_OK) == 0;
}

// What a child wrote to the pipe until it closed it, up to kMostErrorText bytes.
std::string read_to_end(int fd) {
    std::string text;
    char buffer[512];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return text;
        if (text.size() < kMostErrorText)
            text.append(buffer, std::min(static_cast<std::size_t>(got), kMostErrorText - text.size()));
    }
}

// The first line that says something, without its line end.
std::string first_line(std::string_view text) {
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
        if (!line.empty()) return std::string(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return {};
}

}  // namespace

ErrorOr<void> check_web_sandbox(const SandboxTools& tools) {
    if (const char* off = std::getenv(kDangerousSwitch); off != nullptr && *off != '\0')
        return cannot_start(fmt::format("{} is set", kDangerousSwitch));
    if (!executable_file(tools.bwrap)) return cannot_start(fmt::format("{} is missing (install bubblewrap)", tools.bwrap));
    if (!executable_file(tools.dbus_proxy))
        return cannot_start(fmt::format("{} is missing (install xdg-dbus-proxy)", tools.dbus_proxy));

    // A sandbox with every namespace of its own, as a web process gets.
    process::SpawnSpec probe{.program = tools.bwrap,
                             .args = {"--ro-bind", "/", "/", "--proc", "/proc", "--dev", "/dev", "--unshare-all", "true"}};
    probe.err = process::Stdio::pipe;
    auto child = process::spawn(probe);
    if (!child) return cannot_start(fmt::format("{}: {}", tools.bwrap, child.error().message));
    const UniqueFd errors = child->take_stderr();
    const std::string said = read_to_end(errors.get());
    const auto ended = child->wait();
    if (!ended) return cannot_start(fmt::format("{}: {}", tools.bwrap, ended.error().message));
    if (ended->success()) return {};
    const std::string line = first_line(said);
    return cannot_start(line.empty() ? fmt::format("{} failed ({})", tools.bwrap, ended->describe()) : line);
}

const ErrorOr<void>& web_sandbox_ready() {
    static const ErrorOr<void> ready = check_web_sandbox();
    return ready;
}

namespace detail {

void enable_web_sandbox(WebKitWebContext* context) { webkit_web_context_set_sandbox_enabled(context, TRUE); }

}  // namespace detail

}  // namespace vantrel::shell
