// vantrel against a bare WebKitGTK window (bare_webkit_window) on the same X display:
//   1. launch to main window shown, with a subsystem that is ready at once, against the bare
//      window showing a page of the same size once it has loaded;
//   2. the command bridge: a page invoking a cheap own command (application_os_platform) one
//      call after the other, against a raw script-message-handler round trip in the bare
//      window; both pages run the same timing script, sent by a WebDriver session.
// Run it on a private desktop (bench/run does). Arguments: [launches] [round trips].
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

// The mean time of `count` sequential awaited calls of `call` (a JavaScript expression that
// gives a promise), timed inside the page that the driver's session drives. Both sides are
// driven alike, so the automation's own cost is on both.
std::optional<double> round_trip_us(WebDriver& driver, std::string_view call, long count) {
    const std::string script = "const done = arguments[0];"
                               "(async () => {"
                               "  const call = () => " + std::string(call) + ";"
                               "  for (let i = 0; i < 20; ++i) await call();"
                               "  const count = " + std::to_string(count) + ";"
                               "  const start = performance.now();"
                               "  for (let i = 0; i < count; ++i) await call();"
                               "  done((performance.now() - start) * 1000 / count);"
                               "})().catch(e => done(String(e)));";
    auto value = driver.run_async(script);
    if (value && value->is_number()) return value->get<double>();
    std::fprintf(stderr, "round trip through %s: %s\n", std::string(call).c_str(),
                 value ? value->dump().c_str() : "no answer");
    return std::nullopt;
}

// A bare WebKitGTK window with one message handler, open to a WebDriver session.
class BareWindow {
public:
    static std::unique_ptr<BareWindow> start(int inspector_port) {
        vantrel::process::SpawnSpec spec;
        spec.program = VANTREL_BARE_WEBKIT_WINDOW;
        spec.args = {"--automation"};
        spec.env_set = {{"WEBKIT_DISABLE_COMPOSITING_MODE", "1"},
                        {"NO_AT_BRIDGE", "1"},
                        {"WEBKIT_INSPECTOR_SERVER", "127.0.0.1:" + std::to_string(inspector_port)}};
        auto child = vantrel::process::spawn(spec);
        if (!child) return nullptr;
        return std::unique_ptr<BareWindow>(new BareWindow(std::move(*child)));
    }
    ~BareWindow() {
        (void)child_.kill(SIGTERM);
        (void)child_.wait();
    }

private:
    explicit BareWindow(vantrel::process::Child child) : child_(std::move(child)) {}
    vantrel::process::Child child_;
};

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

    // One vantrel and one bare window side by side, each driven by a WebDriver session;
    // alternating rounds, medians: one round of each is at the mercy of the machine's load.
    UserFolders folders;
    const int vantrel_inspector = free_loopback_port();
    auto app = VantrelProcess::start(folders, {.env = fake_subsystem_env("ready"), .inspector_port = vantrel_inspector});
    const int bare_inspector = free_loopback_port();
    auto bare = BareWindow::start(bare_inspector);
    std::string why;
    std::unique_ptr<WebDriver> vantrel_driver, bare_driver;
    if (app && bare && poll_until(60s, [] { return window_viewable(kMainTitle) && window_viewable("Bare WebKit"); })) {
        vantrel_driver = WebDriver::attach(vantrel_inspector, &why);
        if (vantrel_driver && !vantrel_driver->switch_to_page("index.html")) vantrel_driver.reset();
        if (vantrel_driver) bare_driver = WebDriver::attach(bare_inspector, &why);
    }
    if (!vantrel_driver || !bare_driver) {
        std::fprintf(stderr, "no WebDriver session with both windows: %s\n", why.c_str());
        return 1;
    }
    constexpr int rounds = 9;
    std::vector<double> bridge_vs, bridge_bs;
    for (int round = 0; round < rounds; ++round) {
        auto v = round_trip_us(*vantrel_driver, "window.__VANTREL__.core.invoke('application_os_platform')", round_trips);
        auto b = round_trip_us(*bare_driver, "window.webkit.messageHandlers.bare.postMessage('platform')",
                               round_trips);
        if (!v || !b) return 1;
        bridge_vs.push_back(*v);
        bridge_bs.push_back(*b);
        std::fprintf(stderr, "round trips %d: vantrel %.1f us, raw %.1f us\n", round + 1, *v, *b);
    }
    vantrel_driver.reset();
    bare_driver.reset();
    app->signal(SIGTERM);
    app->wait_for_exit(30s);
    const double bridge_v = median(bridge_vs), bridge_b = median(bridge_bs);
    std::printf("bridge round trip (median of %d rounds, each the mean of %ld sequential calls)\n", rounds, round_trips);
    std::printf("  vantrel invoke          %8.1f us\n", bridge_v);
    std::printf("  raw message handler     %8.1f us\n", bridge_b);
    std::printf("  ratio                   %8.2fx (goal 1.3x)\n", bridge_v / bridge_b);
    return 0;
}
