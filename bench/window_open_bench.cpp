// Opening an application window through its command against the shell's own window creation,
// in the same run of one shell on the same X display (bench/run would give it a private
// desktop: tests/e2e/vantrel/on-private-desktop).
//
// Each sample runs from the request to the moment the window is mapped: the command's side
// includes decoding its arguments, the permission check, the package entry's resolution, the
// registration and the task hops; the shell's side makes the same window (one webview, or the
// framed window's two) and shows it. Both sides load the same entry URL. Windows are closed,
// and gone, before the next sample. Figures: medians over alternating rounds.
//   window_open_bench [rounds]
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include "shell/dispatch/dispatcher.h"
#include "packages/application/local_asset_scope.h"
#include "packages/registry/application_package_registry.h"
#include "runtime/blocking.h"
#include "sdk/window/application_window_service.h"
#include "sdk/window/commands.h"
#include "sdk/window/entry_url.h"
#include "sdk/window/shell_window_host.h"
#include "shell/builder.h"
#include "shell/shell_core.h"
#include "shell/windows/window.h"
#include "summary.h"

namespace {

namespace stdfs = std::filesystem;
using namespace vantrel;
using Clock = std::chrono::steady_clock;

// The same id keys the registry entry, the command's request and the shell side's entry URL, so
// the three have to stay equal for both sides to open the same package page.
constexpr const char* kApplication = "dev.vantrel.bench.windows";

// Fills the asset scope's place among the managed services and answers each request to allow a
// directory with an error.
class NoLocalFiles final : public packages::LocalAssetScope {
public:
    ErrorOr<void> allow_directory(const stdfs::path&) override { return make_error("not in this benchmark"); }
    ErrorOr<void> allow_application_directory(const stdfs::path&, std::string_view) override {
        return make_error("not in this benchmark");
    }
};

// Turns the command's callback into a future that the measuring thread can block on. A promise
// takes one value only, so a second resolve or reject on the same responder would throw; each
// sample makes its own.
class PromisedReply final : public dispatch::CallResponder {
public:
    // A reply without a windowId also becomes the empty string, which command_window treats like a
    // refusal.
    void resolve(json::OrderedValue value) override { promise.set_value(value.value("windowId", "")); }
    void reject(std::string text) override {
        std::fprintf(stderr, "window open refused: %s\n", text.c_str());
        promise.set_value("");
    }
    std::promise<std::string> promise;
};

// Waits, without holding the main loop, until the window is mapped (or, with `gone`, until
// the shell no longer has it).
void wait_for(const shell::AppHandle& app, const std::string& label, bool gone = false) {
    const auto limit = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < limit) {
        if (gone) {
            if (!app.get_webview_window(label)) return;
        } else {
            auto core = app.core();
            // GTK widgets may only be touched on the main loop's thread, so each check is posted
            // there and its answer awaited. A window that does not exist yet counts as not mapped,
            // and so does a call that returns an error; both just lead to another try.
            auto mapped = core->main->call<bool>([core, label]() -> ErrorOr<bool> {
                auto* entry = core->windows->find_window(label);
                return entry && gtk_widget_get_mapped(GTK_WIDGET(entry->window));
            });
            if (mapped && *mapped) return;
        }
        // Yielding instead of sleeping keeps the polling step short: a sleep of 10 ms, for
        // instance, could add up to that much to a sample.
        std::this_thread::yield();
    }
    std::fprintf(stderr, "window %s did not %s in time\n", label.c_str(), gone ? "go" : "show");
    std::exit(1);
}

double milliseconds_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The shell's own way: the window and its webviews, hidden, then shown.
double shell_window(const shell::AppHandle& app, int n, bool framed, const std::string& url) {
    // The caller raises n for each shell sample, warm-up included, so no two baseline windows of a
    // run share a label.
    const std::string label = "baseline-" + std::to_string(n);
    shell::WindowConfig window;
    window.label = label;
    window.title = label;
    window.visible = false;
    window.create = false;
    std::vector<shell::WebviewConfig> webviews;
    shell::WebviewConfig entry;
    entry.label = label;
    entry.page = url;
    // The frame's webview takes the top 36 units and the entry starts right below, at y = 36; at
    // the minimum height of 120 that leaves 84 for the content. Both webviews get prefixed labels,
    // while the window keeps the plain one by which it is shown, awaited and closed.
    if (framed) {
        window.decorations = false;
        window.min_size = shell::Size{200, 120};
        shell::WebviewConfig frame;
        frame.label = "frame-" + label;
        frame.page = "index.html?applicationWindow=1";
        frame.placement = {0, 0, std::nullopt, 36};
        // Names the main window's label from main(), so the two must change together.
        frame.share_web_process_with = "main";
        webviews.push_back(frame);
        entry.label = "content-" + label;
        entry.placement = {0, 36, std::nullopt, std::nullopt};
    }
    webviews.push_back(entry);
    // The configuration is built before the clock starts; only creation, showing and the wait for
    // mapping are timed.
    const auto start = Clock::now();
    if (!app.create_window_with_webviews(window, webviews) || !shell::Window(app, label).show()) std::exit(1);
    wait_for(app, label);
    // Read before closing, so that tearing the window down is not part of the sample.
    const double took = milliseconds_since(start);
    (void)shell::Window(app, label).close();
    wait_for(app, label, true);
    return took;
}

// Through the command, as the main window's page calls it.
double command_window(const shell::AppHandle& app, const dispatch::CommandTable& table, bool framed) {
    // With framed set this gives
    // {"applicationId":"dev.vantrel.bench.windows","request":{"entry":"./page.html","frame":"vantrel"}}.
    // The id is spliced in without escaping, which holds as long as it has no quotes or
    // backslashes.
    const std::string request = std::string(R"({"applicationId":")") + kApplication +
                                R"(","request":{"entry":"./page.html","frame":")" + (framed ? "vantrel" : "native") +
                                R"("}})";
    auto responder = std::make_shared<PromisedReply>();
    auto reply = responder->promise.get_future();
    // Started before the request text is parsed, so decoding counts towards the command's time.
    const auto start = Clock::now();
    dispatch::CommandCall call{"application_window_open", *json::parse(request), {"main", "main"}, responder,
                               {app.managed_services(), app.runtime().executor()}};
    if (!dispatch::dispatch_command(table, std::move(call)))
        std::exit(1);
    // Blocks this thread until the responder is called. The window's id is known only from the
    // reply, so the wait for mapping cannot start earlier.
    const std::string id = reply.get();
    if (id.empty()) std::exit(1);
    wait_for(app, id);
    const double took = milliseconds_since(start);
    (void)shell::Window(app, id).close();
    wait_for(app, id, true);
    return took;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 20;
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "window_open_bench needs an X display\n");
        return 1;
    }
    // mkdtemp overwrites the six X's in place, which is why the path is held in a mutable string.
    std::string pattern = (stdfs::temp_directory_path() / "vantrel-window-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return 1;
    const stdfs::path package = stdfs::canonical(pattern);
    // The stream is a temporary, so the page is flushed and closed by the end of this statement,
    // well before a window loads it.
    std::ofstream(package / "page.html") << "<!doctype html><p>bench</p>";

    auto registry = std::make_shared<packages::ApplicationPackageRegistry>();
    packages::RegistryTable applications;
    applications[kApplication] = packages::RegisteredApplication{"Bench", package, package, {"window:create"}};
    if (!registry->replace(std::move(applications))) return 1;

    auto builder = shell::Builder::create();
    if (!builder) return 1;
    // One registry object is managed under two types, its own and the PermissionCheck interface,
    // so the package entry and its window:create grant come from the same table.
    builder->manage(registry)
        .manage(std::shared_ptr<packages::PermissionCheck>(registry))
        .manage(std::make_shared<sdk::window::ApplicationWindowService>())
        .manage(std::shared_ptr<packages::LocalAssetScope>(std::make_shared<NoLocalFiles>()))
        .setup([](shell::AppHandle app) -> ErrorOr<void> {
            // The host needs an AppHandle, which does not exist while the builder is being filled,
            // so it is added during setup.
            app.manage<sdk::window::WindowShell>(std::make_shared<sdk::window::ShellWindowHost>(app));
            return {};
        });
    shell::AppConfig config;
    config.product_name = "Window bench";
    config.identifier = "dev.vantrel.WindowBench";
    shell::WindowConfig main;
    main.label = "main";
    main.title = "main";
    main.page = "about:blank";
    config.windows.push_back(main);
    auto app = std::move(*builder).build(std::move(config));
    if (!app) return 1;

    const auto table = dispatch::CommandTable::create({sdk::window::commands()}, {});
    if (!table) return 1;
    // Worked out once, ahead of the samples: the shell's side gets a finished URL, while the
    // command resolves "./page.html" each time.
    const std::string url = sdk::window::package_entry_url(kApplication, "page.html");
    bench::Samples native_command, native_shell, framed_command, framed_shell;
    // Declared outside the callback so that it outlives it and can be joined after run returns.
    std::thread measuring;
    auto code = app->run([&](const shell::AppHandle& handle, shell::RunEvent& event) {
        if (event.kind() != shell::RunEvent::Kind::ready) return;
        rt::set_blocking_executor(handle.runtime().blocking_executor());
        // The samples block on work done by the main loop, so running them inside this callback
        // would deadlock. The handle is copied because the callback's reference may not outlast
        // it; the rest are main's locals, which live until the join.
        measuring = std::thread([&, handle] {
            int n = 0;
            for (int round = -1; round < rounds; ++round) {  // round -1 warms both sides up
                // The added 1 keeps the turn number from going below zero before the unsigned
                // cast: the warm-up passes 0, the first counted round 1.
                bench::in_turns(4, static_cast<std::size_t>(round + 1), [&](std::size_t side) {
                    // Sides 0 and 1 are native, 2 and 3 framed; even sides go through the command,
                    // odd ones through the shell. Side 3, for example, is the shell's framed
                    // window.
                    const bool framed = side >= 2;
                    const double took = side % 2 == 0 ? command_window(handle, *table, framed)
                                                      : shell_window(handle, n++, framed, url);
                    // Leaves only this turn: the warm-up's windows are opened and closed as usual,
                    // but their times are dropped.
                    if (round < 0) return;
                    (side == 0 ? native_command : side == 1 ? native_shell : side == 2 ? framed_command : framed_shell)
                        .add(took);
                });
            }
            // Ends the main loop, so that run returns with the code checked below.
            handle.exit(0);
        });
    });
    // The thread writes the samples and uses the table and the package folder, so it must finish
    // before the folder is removed and the figures are read. It is not joinable if the ready event
    // never came.
    if (measuring.joinable()) measuring.join();
    stdfs::remove_all(package);
    if (!code || *code != 0) return 1;

    std::printf("Application window open to shown, median of %d alternating rounds\n", rounds);
    std::printf("  %-40s %s ms\n", "native, through the command", bench::median_and_spread(native_command, 2).c_str());
    std::printf("  %-40s %s ms\n", "native, the shell's own", bench::median_and_spread(native_shell, 2).c_str());
    std::printf("  %-40s %s ms\n", "framed, through the command", bench::median_and_spread(framed_command, 2).c_str());
    std::printf("  %-40s %s ms\n", "framed, the shell's own", bench::median_and_spread(framed_shell, 2).c_str());
    // A ratio of the two medians, not a median of per-round ratios: 26 ms against 20 ms prints
    // 1.30x.
    std::printf("  command / shell: native %.2fx, framed %.2fx (goal <= 1.3x)\n",
                native_command.median() / native_shell.median(), framed_command.median() / framed_shell.median());
    bench::print_summary("native window open to shown ms, command vs shell", native_command, native_shell, 2);
    bench::print_summary("framed window open to shown ms, command vs shell", framed_command, framed_shell, 2);
    return 0;
}
