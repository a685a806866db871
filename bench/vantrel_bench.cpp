// vantrel against a bare WebKitGTK window (bare_webkit_window) on the same X display:
//   1. launch to main window shown, with a subsystem that is ready at once, against the bare
//      window showing a page of the same size once it has loaded;
//   2. the command bridge: a page invoking a cheap own command (application_os_platform) one
//      call after the other, against a raw script-message-handler round trip.
// Run it on a private desktop (bench/run does). Arguments: [launches] [round trips].
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/vantrel/vantrel_run.h"
#include "e2e/vantrel/web_driver.h"
#include "runtime/process/spawn.h"

namespace {

using namespace vantrel::e2e;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The bytes of the main page as vantrel serves it: its document, script bundle and style sheet.
std::size_t main_page_bytes() {
    std::size_t total = 0;
    const fs::path dist = VANTREL_UI_DIST;
    std::error_code ec;
    if (fs::exists(dist / "index.html", ec)) total += fs::file_size(dist / "index.html");
    for (const auto& entry : fs::directory_iterator(dist / "assets", ec)) {
        const auto extension = entry.path().extension();
        if (extension == ".js" || extension == ".css") total += entry.file_size();
    }
    return total ? total : 180000;
}

std::optional<double> vantrel_launch_ms() {
    UserFolders folders;
    const auto start = Clock::now();
    auto app = VantrelProcess::start(folders, {.env = fake_subsystem_env("ready")});
    if (!app) return std::nullopt;
    const bool shown = poll_until(60s, [] { return window_viewable(kMainTitle); });
    const auto took = Clock::now() - start;
    app->signal(SIGTERM);
    app->wait_for_exit(30s);
    if (!shown) return std::nullopt;
    return milliseconds(took);
}

std::optional<double> bare_launch_ms(std::size_t page_bytes) {
    vantrel::process::SpawnSpec spec;
    spec.program = VANTREL_BARE_WEBKIT_WINDOW;
    spec.args = {"--page-bytes", std::to_string(page_bytes)};
    spec.env_set = {{"WEBKIT_DISABLE_COMPOSITING_MODE", "1"}, {"NO_AT_BRIDGE", "1"}};
    const auto start = Clock::now();
    auto child = vantrel::process::spawn(spec);
    if (!child) return std::nullopt;
    const bool shown = poll_until(60s, [] { return window_viewable("Bare WebKit"); });
    const auto took = Clock::now() - start;
    (void)child->kill(SIGTERM);
    (void)child->wait();
    if (!shown) return std::nullopt;
    return milliseconds(took);
}

std::optional<double> vantrel_round_trip_us(long count) {
    UserFolders folders;
    const int inspector = free_loopback_port();
    auto app = VantrelProcess::start(folders, {.env = fake_subsystem_env("ready"), .inspector_port = inspector});
    if (!app) return std::nullopt;
    std::string why;
    auto driver = WebDriver::attach(inspector, &why);
    std::optional<double> result;
    if (driver && poll_until(60s, [] { return window_viewable(kMainTitle); }) && driver->switch_to_page("index.html")) {
        const std::string script = "const done = arguments[0];"
                                   "(async () => {"
                                   "  const core = window.__VANTREL__.core;"
                                   "  for (let i = 0; i < 20; ++i) await core.invoke('application_os_platform');"
                                   "  const count = " +
                                   std::to_string(count) +
                                   ";"
                                   "  const start = performance.now();"
                                   "  for (let i = 0; i < count; ++i) await core.invoke('application_os_platform');"
                                   "  done((performance.now() - start) * 1000 / count);"
                                   "})().catch(e => done(String(e)));";
        auto value = driver->run_async(script);
        if (value && value->is_number()) result = value->get<double>();
        else std::fprintf(stderr, "vantrel round trip: %s\n", value ? value->dump().c_str() : "no answer");
    } else {
        std::fprintf(stderr, "vantrel round trip: %s\n", why.c_str());
    }
    driver.reset();
    app->signal(SIGTERM);
    app->wait_for_exit(30s);
    return result;
}

std::optional<double> bare_round_trip_us(long count) {
    vantrel::process::SpawnSpec spec;
    spec.program = VANTREL_BARE_WEBKIT_WINDOW;
    spec.args = {"--round-trips", std::to_string(count)};
    spec.env_set = {{"WEBKIT_DISABLE_COMPOSITING_MODE", "1"}, {"NO_AT_BRIDGE", "1"}};
    spec.out = vantrel::process::Stdio::pipe;
    auto child = vantrel::process::spawn(spec);
    if (!child) return std::nullopt;
    // One line, then done: WebKit's helper processes may hold the pipe a while longer.
    auto out = child->take_stdout();
    std::string line;
    char c;
    while (::read(out.get(), &c, 1) == 1 && c != '\n') line += c;
    (void)child->kill(SIGTERM);
    (void)child->wait();
    if (line.empty()) return std::nullopt;
    return std::strtod(line.c_str(), nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "vantrel_bench needs an X display; run it through bench/run\n");
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int launches = argc > 1 ? std::atoi(argv[1]) : 5;
    const long round_trips = argc > 2 ? std::atol(argv[2]) : 2000;
    const std::size_t page_bytes = main_page_bytes();

    std::vector<double> vantrel_ms, bare_ms;
    for (int i = 0; i < launches; ++i) {
        if (auto v = vantrel_launch_ms()) vantrel_ms.push_back(*v);
        if (auto b = bare_launch_ms(page_bytes)) bare_ms.push_back(*b);
        std::fprintf(stderr, "launch %d: vantrel %.0f ms, bare %.0f ms\n", i + 1,
                     vantrel_ms.empty() ? 0.0 : vantrel_ms.back(), bare_ms.empty() ? 0.0 : bare_ms.back());
    }
    if (vantrel_ms.empty() || bare_ms.empty()) {
        std::fprintf(stderr, "a launch never showed its window\n");
        return 1;
    }
    const double launch_v = median(vantrel_ms), launch_b = median(bare_ms);
    std::printf("launch to window shown (median of %d, page %zu bytes)\n", launches, page_bytes);
    std::printf("  vantrel main window     %8.1f ms\n", launch_v);
    std::printf("  bare WebKitGTK window   %8.1f ms\n", launch_b);
    std::printf("  ratio                   %8.2fx (goal 1.5x)\n", launch_v / launch_b);

    // Alternating rounds, medians: one round of each is at the mercy of the machine's load.
    std::vector<double> bridge_vs, bridge_bs;
    for (int round = 0; round < 3; ++round) {
        if (auto v = vantrel_round_trip_us(round_trips)) bridge_vs.push_back(*v);
        if (auto b = bare_round_trip_us(round_trips)) bridge_bs.push_back(*b);
        std::fprintf(stderr, "round trips %d: vantrel %.1f us, raw %.1f us\n", round + 1,
                     bridge_vs.empty() ? 0.0 : bridge_vs.back(), bridge_bs.empty() ? 0.0 : bridge_bs.back());
    }
    if (bridge_vs.empty() || bridge_bs.empty()) {
        std::fprintf(stderr, "a round-trip run gave no figure\n");
        return 1;
    }
    const double bridge_v = median(bridge_vs), bridge_b = median(bridge_bs);
    std::printf("bridge round trip (median of 3 rounds, each the mean of %ld sequential calls)\n", round_trips);
    std::printf("  vantrel invoke          %8.1f us\n", bridge_v);
    std::printf("  raw message handler     %8.1f us\n", bridge_b);
    std::printf("  ratio                   %8.2fx (goal 1.3x)\n", bridge_v / bridge_b);
    return 0;
}
