// vantrel-client against a bare WebKitGTK window (bare_webkit_window) on the same X display:
// start to the remote application's page shown. A remote application server (the tests' fake)
// serves one page whose script announces readiness to the real tov-subsystem at once, so the
// client shows its main window as soon as the page has run; the bare window loads the same
// page and shows its window once the load has finished, once as it is and once with its web
// process in WebKit's sandbox as the client's is (the sandbox's own cost). The three start in
// turns, the one that goes first changing. Figures are medians, with the lowest and highest beside them.
// Run it on a private desktop in a network namespace of its own (bench/run does): it serves
// 127.0.0.1:4875. Argument: [starts].
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "e2e/vantrel/vantrel_run.h"
#include "fakes/fake_remote_server_process.h"
#include "summary.h"
#include "support/tov_process.h"

namespace {

using namespace vantrel::e2e;
using Clock = std::chrono::steady_clock;

constexpr const char* kTitle = "Client Bench";
constexpr const char* kBareTitle = "Bare WebKit";

// Readiness first thing in the page, then a little content.
const char* const kPage = R"html(<!doctype html>
<html><head><meta charset="utf-8"><title>Remote application</title>
<script>fetch("http://127.0.0.1:4875/api/ready", { cache: "no-store" }).catch(() => {});</script>
</head><body><h1>Remote application</h1><p>Ready.</p></body></html>
)html";

double milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Starts `options.program`, waits until a window of `title` is shown, ends the program.
std::optional<double> start_to_shown(VantrelOptions options, const char* title) {
    UserFolders folders;
    const auto start = Clock::now();
    auto program = VantrelProcess::start(folders, std::move(options));
    if (!program) return std::nullopt;
    const bool shown = poll_until(60s, [&] { return window_viewable(title); });
    const double ms = milliseconds(Clock::now() - start);
    program->signal(SIGTERM);
    program->wait_for_exit(30s);
    poll_until(30s, [&] { return !window_exists(title); });
    if (!shown) return std::nullopt;
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    const int starts = argc > 1 ? std::atoi(argv[1]) : 9;
    vantrel::testing::TovProcess tov;
    if (!tov.wait_ready()) {
        std::fprintf(stderr, "tov-subsystem did not get ready\n%s", tov.log().c_str());
        return 1;
    }
    UserFolders server_folder;
    vantrel::test_support::FakeRemoteServer server(server_folder.root);
    server.set_routes(nlohmann::json::array(
        {{{"prefix", "/app"}, {"status", 200}, {"headers", {{"content-type", "text/html; charset=utf-8"}}}, {"body", kPage}}}));
    const std::string url = server.origin() + "/app";

    // The bare window also in the sandbox: what the sandbox alone costs a start.
    vantrel::bench::Samples client_ms, bare_ms, sandboxed_ms;
    for (int i = 0; i < starts; ++i) {
        std::optional<double> client, bare, sandboxed;
        vantrel::bench::in_turns(3, static_cast<std::size_t>(i), [&](std::size_t side) {
            if (side == 0)
                client = start_to_shown({.args = {"-s", url, "-t", kTitle}, .program = VANTREL_CLIENT_PROGRAM}, kTitle);
            else if (side == 1)
                bare = start_to_shown({.args = {"--url", url}, .program = VANTREL_BARE_WEBKIT_WINDOW}, kBareTitle);
            else
                sandboxed = start_to_shown({.args = {"--sandbox", "--url", url}, .program = VANTREL_BARE_WEBKIT_WINDOW},
                                           kBareTitle);
        });
        if (!client || !bare || !sandboxed) {
            std::fprintf(stderr, "a start never showed its window\n");
            return 1;
        }
        client_ms.add(*client);
        bare_ms.add(*bare);
        sandboxed_ms.add(*sandboxed);
        std::fprintf(stderr, "start %d: vantrel-client %.0f ms, bare %.0f ms, bare sandboxed %.0f ms\n", i + 1, *client,
                     *bare, *sandboxed);
    }
    std::printf("start to remote page shown (%d alternating starts each, server ready at once): median (lowest-highest)\n",
                starts);
    std::printf("  vantrel-client main window  %s ms\n", vantrel::bench::median_and_spread(client_ms, 1).c_str());
    std::printf("  bare WebKitGTK window       %s ms\n", vantrel::bench::median_and_spread(bare_ms, 1).c_str());
    std::printf("  ratio                       %.2fx\n", client_ms.median() / bare_ms.median());
    std::printf("  bare window, sandboxed      %s ms\n", vantrel::bench::median_and_spread(sandboxed_ms, 1).c_str());
    std::printf("  the sandbox's cost          %.2fx\n", sandboxed_ms.median() / bare_ms.median());
    vantrel::bench::print_summary("client start to remote page shown ms", client_ms, bare_ms, 1);
    vantrel::bench::print_summary("start to page shown, sandboxed bare window ms", sandboxed_ms, bare_ms, 1);
    return 0;
}
