// vantrel against a bare WebKitGTK window (bare_webkit_window) on the same X display:
//   1. launch to main window shown, with a subsystem that is ready at once, against the bare
//      window showing a page of the same size once it has loaded, and the bare window with its
//      web process in WebKit's sandbox as vantrel's is (the sandbox's own cost); the three
//      launch in turns, the one that goes first changing;
//   2. the resident memory of all processes once that window is shown, once it has settled:
//      vantrel and the WebKit processes it started (the stand-in subsystem left out) against
//      the bare window and its own, unsandboxed and sandboxed;
//   3. the command bridge: a page invoking a cheap own command (application_os_platform) one
//      call after the other, against a raw script-message-handler round trip in the bare
//      window; both pages run the same timing script, sent by a WebDriver session;
//   4. an SDK call: a package worker's fs.exists to its reply (timed inside the worker),
//      against the raw road it travels, timed in the same main page: a round trip to an echo
//      worker plus the same native command invoked from the page.
// Figures are medians, with the lowest and highest beside them.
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
#include "runtime/spawn/spawn.h"
#include "summary.h"
#include "support/process_memory.h"

namespace {

using namespace vantrel::e2e;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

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

// One launch: the time to the window shown, and the memory of all processes with it shown.
struct Launch {
    double ms = 0;
    double rss_mib = 0;
    std::vector<vantrel::test_support::ProcessMemory> processes;
};

std::optional<Launch> vantrel_launch() {
    UserFolders folders;
    const auto start = Clock::now();
    auto app = VantrelProcess::start(folders, {.env = fake_subsystem_env("ready")});
    if (!app) return std::nullopt;
    const bool shown = poll_until(60s, [] { return window_viewable(kMainTitle); });
    Launch launch{.ms = milliseconds(Clock::now() - start)};
    if (shown) launch.rss_mib = vantrel::test_support::settled_tree_rss_mib(app->pid(), is_fake_tov_subsystem, &launch.processes);
    app->signal(SIGTERM);
    app->wait_for_exit(30s);
    if (!shown) return std::nullopt;
    return launch;
}

// The bare window, with its web process in WebKit's sandbox when `sandbox`.
std::optional<Launch> bare_launch(std::size_t page_bytes, bool sandbox) {
    vantrel::process::SpawnSpec spec;
    spec.program = VANTREL_BARE_WEBKIT_WINDOW;
    spec.args = {"--page-bytes", std::to_string(page_bytes)};
    if (sandbox) spec.args.insert(spec.args.begin(), "--sandbox");
    spec.env_set = {{"WEBKIT_DISABLE_COMPOSITING_MODE", "1"}, {"NO_AT_BRIDGE", "1"}};
    const auto start = Clock::now();
    auto child = vantrel::process::spawn(spec);
    if (!child) return std::nullopt;
    const bool shown = poll_until(60s, [] { return window_viewable("Bare WebKit"); });
    Launch launch{.ms = milliseconds(Clock::now() - start)};
    if (shown) launch.rss_mib = vantrel::test_support::settled_tree_rss_mib(child->pid(), [](int) { return false; }, &launch.processes);
    (void)child->kill(SIGTERM);
    (void)child->wait();
    if (!shown) return std::nullopt;
    return launch;
}

void print_processes(const char* who, const Launch& launch) {
    std::printf("  %s:", who);
    for (const auto& p : launch.processes) std::printf(" %s %.0f MiB;", p.name.c_str(), static_cast<double>(p.rss_kib) / 1024.0);
    std::printf("\n");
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

struct SdkRoundTrips {
    vantrel::bench::Samples sdk, raw;
};

// The SDK call against its raw road, in alternating rounds: the bench package's view (opened
// from the application bar) asks its worker to time fs.exists; the main page times an echo
// worker and the same native command.
std::optional<SdkRoundTrips> sdk_round_trips(WebDriver& driver, long count) {
    if (!driver.click_selector(".application-bar [title=\"SDK bench\"]") ||
        !driver.switch_to_frame("iframe.view-frame[src*=\"dev.vantrel.bench.sdk\"]") ||
        !poll_until(60s, [&] {
            auto connected = driver.run("return window.benchView !== undefined;");
            return connected && *connected == true;
        })) {
        std::fprintf(stderr, "the bench package's view never connected\n");
        return std::nullopt;
    }
    const std::string count_text = std::to_string(count);
    const std::string in_worker = "const done = arguments[0];"
                                  "window.benchView.request('run', { count: " + count_text + " })"
                                  ".then(done, e => done(String(e)));";
    const std::string echo = "const done = arguments[0];"
                             "(async () => {"
                             "  const worker = new Worker(URL.createObjectURL(new Blob("
                             "    ['onmessage = (e) => postMessage(e.data);'], { type: 'text/javascript' })));"
                             "  const echo = () => new Promise((resolve) => { worker.onmessage = resolve; worker.postMessage(1); });"
                             "  for (let i = 0; i < 20; ++i) await echo();"
                             "  const start = performance.now();"
                             "  for (let i = 0; i < " + count_text + "; ++i) await echo();"
                             "  worker.terminate();"
                             "  done((performance.now() - start) * 1000 / " + count_text + ");"
                             "})().catch(e => done(String(e)));";
    SdkRoundTrips result;
    constexpr int rounds = 9;
    for (int round = 0; round < rounds; ++round) {
        std::optional<double> sdk, worker, bridge;
        vantrel::bench::in_turns(2, static_cast<std::size_t>(round), [&](std::size_t side) {
            if (side == 0) {
                driver.switch_to_frame("iframe.view-frame[src*=\"dev.vantrel.bench.sdk\"]");
                auto value = driver.run_async(in_worker);
                if (value && value->is_number()) sdk = value->get<double>();
                else std::fprintf(stderr, "worker fs.exists: %s\n", value ? value->dump().c_str() : "no answer");
                driver.switch_to_top();
            } else {
                auto value = driver.run_async(echo);
                if (value && value->is_number()) worker = value->get<double>();
                else std::fprintf(stderr, "echo worker: %s\n", value ? value->dump().c_str() : "no answer");
                bridge = round_trip_us(driver,
                                       "window.__VANTREL__.core.invoke('application_fs_exists', "
                                       "{ applicationId: 'dev.vantrel.bench.sdk', request: { path: 'main.js' } })",
                                       count);
            }
        });
        if (!sdk || !worker || !bridge) return std::nullopt;
        result.sdk.add(*sdk);
        result.raw.add(*worker + *bridge);
        std::fprintf(stderr, "SDK round trips %d: worker fs.exists %.1f us, echo %.1f us + invoke %.1f us\n", round + 1,
                     *sdk, *worker, *bridge);
    }
    return result;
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
    const int launches = argc > 1 ? std::atoi(argv[1]) : 15;
    const long round_trips = argc > 2 ? std::atol(argv[2]) : 2000;
    const std::size_t page_bytes = main_page_bytes();

    // The bare window also in the sandbox: what the sandbox alone costs a start.
    vantrel::bench::Samples vantrel_ms, bare_ms, sandboxed_ms, vantrel_mib, bare_mib, sandboxed_mib;
    std::optional<Launch> last_vantrel, last_bare, last_sandboxed;
    for (int i = 0; i < launches; ++i) {
        vantrel::bench::in_turns(3, static_cast<std::size_t>(i), [&](std::size_t side) {
            auto& last = side == 0 ? last_vantrel : side == 1 ? last_bare : last_sandboxed;
            last = side == 0 ? vantrel_launch() : bare_launch(page_bytes, side == 2);
            if (!last) return;
            (side == 0 ? vantrel_ms : side == 1 ? bare_ms : sandboxed_ms).add(last->ms);
            (side == 0 ? vantrel_mib : side == 1 ? bare_mib : sandboxed_mib).add(last->rss_mib);
        });
        if (!last_vantrel || !last_bare || !last_sandboxed) {
            std::fprintf(stderr, "a launch never showed its window\n");
            return 1;
        }
        std::fprintf(stderr, "launch %d: vantrel %.0f ms %.0f MiB, bare %.0f ms %.0f MiB, bare sandboxed %.0f ms %.0f MiB\n",
                     i + 1, last_vantrel->ms, last_vantrel->rss_mib, last_bare->ms, last_bare->rss_mib,
                     last_sandboxed->ms, last_sandboxed->rss_mib);
    }
    std::printf("launch to window shown (%d alternating launches each, page %zu bytes): median (lowest-highest)\n",
                launches, page_bytes);
    std::printf("  vantrel main window     %s ms\n", vantrel::bench::median_and_spread(vantrel_ms, 1).c_str());
    std::printf("  bare WebKitGTK window   %s ms\n", vantrel::bench::median_and_spread(bare_ms, 1).c_str());
    std::printf("  ratio                   %.2fx\n", vantrel_ms.median() / bare_ms.median());
    std::printf("  bare window, sandboxed  %s ms\n", vantrel::bench::median_and_spread(sandboxed_ms, 1).c_str());
    std::printf("  the sandbox's cost      %.2fx\n", sandboxed_ms.median() / bare_ms.median());
    std::printf("resident memory of all processes with the window shown: median (lowest-highest)\n");
    std::printf("  vantrel                 %s MiB\n", vantrel::bench::median_and_spread(vantrel_mib, 0).c_str());
    std::printf("  bare WebKitGTK window   %s MiB\n", vantrel::bench::median_and_spread(bare_mib, 0).c_str());
    std::printf("  ratio                   %.2fx\n", vantrel_mib.median() / bare_mib.median());
    std::printf("  bare window, sandboxed  %s MiB\n", vantrel::bench::median_and_spread(sandboxed_mib, 0).c_str());
    std::printf("  the sandbox's cost      %.2fx\n", sandboxed_mib.median() / bare_mib.median());
    std::printf("the processes of the last launch of each\n");
    print_processes("vantrel", *last_vantrel);
    print_processes("bare", *last_bare);
    vantrel::bench::print_summary("launch to main window shown ms", vantrel_ms, bare_ms, 1);
    vantrel::bench::print_summary("RSS of all processes, window shown, MiB", vantrel_mib, bare_mib, 0);
    vantrel::bench::print_summary("launch to window shown, sandboxed bare window ms", sandboxed_ms, bare_ms, 1);

    // One vantrel and one bare window side by side, each driven by a WebDriver session;
    // alternating rounds, medians: one round of each is at the mercy of the machine's load.
    UserFolders folders;
    const fs::path bench_package = fs::path(VANTREL_SOURCE_DIR) / "bench" / "packages" / "sdk-round-trip";
    fs::create_directories(folders.data / "Vantrel" / "applications");
    fs::copy(bench_package, folders.data / "Vantrel" / "applications" / "sdk-round-trip", fs::copy_options::recursive);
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
    vantrel::bench::Samples bridge_vs, bridge_bs;
    for (int round = 0; round < rounds; ++round) {
        std::optional<double> v, b;
        vantrel::bench::in_turns(2, static_cast<std::size_t>(round), [&](std::size_t side) {
            if (side == 0)
                v = round_trip_us(*vantrel_driver, "window.__VANTREL__.core.invoke('application_os_platform')",
                                  round_trips);
            else
                b = round_trip_us(*bare_driver, "window.webkit.messageHandlers.bare.postMessage('platform')",
                                  round_trips);
        });
        if (!v || !b) return 1;
        bridge_vs.add(*v);
        bridge_bs.add(*b);
        std::fprintf(stderr, "round trips %d: vantrel %.1f us, raw %.1f us\n", round + 1, *v, *b);
    }
    bare_driver.reset();
    auto sdk = sdk_round_trips(*vantrel_driver, round_trips / 4);
    vantrel_driver.reset();
    app->signal(SIGTERM);
    app->wait_for_exit(30s);
    std::printf("bridge round trip (%d rounds, each the mean of %ld sequential calls): median (lowest-highest)\n",
                rounds, round_trips);
    std::printf("  vantrel invoke          %s us\n", vantrel::bench::median_and_spread(bridge_vs, 1).c_str());
    std::printf("  raw message handler     %s us\n", vantrel::bench::median_and_spread(bridge_bs, 1).c_str());
    std::printf("  ratio                   %.2fx\n", bridge_vs.median() / bridge_bs.median());
    vantrel::bench::print_summary("bridge round trip us", bridge_vs, bridge_bs, 1);
    if (!sdk) return 1;
    std::printf("SDK call fs.exists (%d rounds, each the mean of %ld sequential calls): median (lowest-highest)\n",
                rounds, round_trips / 4);
    std::printf("  worker fs.exists        %s us\n", vantrel::bench::median_and_spread(sdk->sdk, 1).c_str());
    std::printf("  echo worker + invoke    %s us\n", vantrel::bench::median_and_spread(sdk->raw, 1).c_str());
    std::printf("  ratio                   %.2fx\n", sdk->sdk.median() / sdk->raw.median());
    vantrel::bench::print_summary("SDK fs.exists round trip us", sdk->sdk, sdk->raw, 1);
    return 0;
}
