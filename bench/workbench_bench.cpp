// The main window's workbench under load, in the real vantrel on one X display:
//   1. the main window with 20 applications whose workers open 50 view tabs between them,
//      against the main window with none, launched in turns in the same run: the time from the
//      launch to an interactive window (the tab bar holds every tab, the active tab's view has
//      its worker's answer, the page answers the driver), and the resident memory once it has
//      settled: vantrel's own process (WebKit's UI process) and all its processes;
//   2. 10,000 messages to the output panel's log channel: an application's command logs them
//      in batches of 1,000, started by the view's action button from a script in the main
//      page, which times each batch until the page has drawn it. The time per message should
//      stay flat: the last thousand against the first thousand of the same round.
// The applications are generated into the run's own folders. Figures are medians, with the
// lowest and highest beside them; the machine's other load is in all of them.
// Run it on a private desktop (bench/run does). Arguments: [launches] [message rounds]; no
// launches: the messages only.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "e2e/vantrel/vantrel_run.h"
#include "e2e/vantrel/web_driver.h"
#include "summary.h"
#include "support/process_memory.h"

namespace {

using namespace vantrel::e2e;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kApplications = 20;
constexpr int kTabs = 50;
constexpr int kBatches = 10;
constexpr int kBatchSize = 1000;

double milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::string two_digits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Application `n` of the set: a center container with one view, and a worker that opens
// `tabs` tabs of that view when the main window has started and answers the view's "hello".
void write_tab_application(const fs::path& applications, int n, int tabs) {
    const std::string id = "dev.vantrel.bench.workbench-" + two_digits(n);
    const std::string title = "Bench " + two_digits(n);
    const fs::path folder = applications / ("workbench-" + two_digits(n));
    put_file(folder / "vantrel.package.json",
             R"({"manifestVersion": 1, "id": ")" + id + R"(", "name": ")" + title +
                 R"(", "version": "1.0.0", "publisher": "Vantrel benchmarks", "engines": {"vantrel": "*"},
  "main": "./main.js", "activationEvents": ["onStartupFinished"],
  "contributes": {
    "viewContainers": [{"id": "board", "title": ")" + title + R"(", "location": "center", "icon": "vantrel:dashboard"}],
    "views": [{"id": "board", "title": ")" + title + R"(", "container": "board", "entry": "./view.html"}]
  }}
)");
    put_file(folder / "main.js", "export function activate(context) {\n"
                                 "  context.views.handle('hello', () => 'ready');\n"
                                 "  for (let i = 0; i < " + std::to_string(tabs) + "; ++i)\n"
                                 "    context.tabs.open({ id: `tab-${i}`, kind: 'view', title: `" + title +
                                 " ${i}`, entry: './view.html', viewId: 'board' });\n"
                                 "}\n");
    put_file(folder / "view.html", "<!doctype html><html><head><meta charset=\"utf-8\"><title>Bench</title></head>"
                                   "<body><p id=\"answer\">connecting</p><script type=\"module\">"
                                   "import { connectView } from '/sdk/view-api.js';"
                                   "const view = await connectView('" + id + "', 'board');"
                                   "document.getElementById('answer').textContent = String(await view.request('hello'));"
                                   "</script></body></html>\n");
}

// The set: 50 tabs spread over 20 applications.
void write_tab_applications(const UserFolders& folders) {
    const fs::path applications = folders.data / "Vantrel" / "applications";
    for (int n = 0; n < kApplications; ++n)
        write_tab_application(applications, n, kTabs / kApplications + (n < kTabs % kApplications ? 1 : 0));
}

// An application with a left container whose view has one action: a command that logs the
// next batch of messages.
void write_flood_application(const UserFolders& folders) {
    const fs::path folder = folders.data / "Vantrel" / "applications" / "output-flood";
    put_file(folder / "vantrel.package.json",
             R"({"manifestVersion": 1, "id": "dev.vantrel.bench.output", "name": "Output flood", "version": "1.0.0",
  "publisher": "Vantrel benchmarks", "engines": {"vantrel": "*"}, "main": "./main.js",
  "contributes": {
    "commands": [{"command": "bench.flood", "title": "Flood the log", "icon": "vantrel:debug-start"}],
    "menus": {"view/title": [{"command": "bench.flood", "view": "flood"}]},
    "viewContainers": [{"id": "flood", "title": "Output flood", "location": "left", "icon": "vantrel:output"}],
    "views": [{"id": "flood", "title": "Flood", "container": "flood", "entry": "./view.html"}]
  }}
)");
    put_file(folder / "main.js", "let batch = 0;\n"
                                 "export function activate(context) {\n"
                                 "  context.commands.register('bench.flood', () => {\n"
                                 "    batch += 1;\n"
                                 "    for (let i = 0; i < " + std::to_string(kBatchSize) + "; ++i)"
                                 " context.log.info(`flood ${batch} ${i}`);\n"
                                 "    context.views.setContainerTitle('flood', `Output flood ${batch}`);\n"
                                 "  });\n"
                                 "}\n");
    put_file(folder / "view.html", "<!doctype html><p>flood</p>\n");
}

// A running vantrel with a WebDriver session on its main page.
struct Session {
    std::unique_ptr<VantrelProcess> app;
    std::unique_ptr<WebDriver> driver;

    ~Session() {
        driver.reset();
        if (!app) return;
        app->signal(SIGTERM);
        app->wait_for_exit(30s);
    }
};

bool start(Session& session, const UserFolders& folders) {
    const int inspector = free_loopback_port();
    session.app = VantrelProcess::start(folders, {.env = fake_subsystem_env("ready"), .inspector_port = inspector});
    if (!session.app) return false;
    std::string why;
    session.driver = WebDriver::attach(inspector, &why);
    if (!session.driver || !session.driver->switch_to_page("index.html")) {
        std::fprintf(stderr, "no WebDriver session: %s\n%s\n", why.c_str(), session.app->error_output().c_str());
        return false;
    }
    return true;
}

std::optional<long> number(WebDriver& driver, const std::string& script) {
    auto value = driver.run(script);
    if (!value || !value->is_number()) return std::nullopt;
    return value->get<long>();
}

struct Launch {
    double ms = 0;
    double ui_mib = 0;    // vantrel's own process
    double tree_mib = 0;  // with every process it started
    std::vector<vantrel::test_support::ProcessMemory> processes;
};

// One launch to an interactive main window: `tabs` application tabs besides the Welcome tab,
// and, when there are any, the active one's view with its worker's answer.
std::optional<Launch> launch(bool with_applications) {
    UserFolders folders;
    if (with_applications) write_tab_applications(folders);
    const int tabs = with_applications ? kTabs : 0;
    const auto started = Clock::now();
    Session session;
    if (!start(session, folders)) return std::nullopt;
    WebDriver& driver = *session.driver;
    const std::string all_tabs =
        "return document.querySelectorAll('.tab-bar .tab').length === " + std::to_string(tabs + 1) +
        " && document.querySelector('.application-bar__settings') !== null ? 1 : 0;";
    bool ready = poll_until(120s, [&] { return number(driver, all_tabs) == 1; });
    if (ready && tabs > 0) {
        ready = driver.switch_to_frame(".tab-content--application:not([hidden]) iframe") && poll_until(120s, [&] {
                    auto answer = driver.run("return document.getElementById('answer')?.textContent || '';");
                    return answer && *answer == "ready";
                });
        ready = driver.switch_to_top() && ready;
    }
    if (!ready) {
        std::fprintf(stderr, "the main window never became interactive (%d tabs)\n%s\n", tabs,
                     session.app->error_output().c_str());
        return std::nullopt;
    }
    Launch result{.ms = milliseconds(Clock::now() - started)};
    const int root = session.app->pid();
    result.tree_mib = vantrel::test_support::settled_tree_rss_mib(root, is_fake_tov_subsystem, &result.processes);
    for (const auto& p : result.processes)
        if (p.pid == root) result.ui_mib = static_cast<double>(p.rss_kib) / 1024.0;
    return result;
}

void print_processes(const char* who, const Launch& launch) {
    std::printf("  %s:", who);
    for (const auto& p : launch.processes) std::printf(" %s %.0f MiB;", p.name.c_str(), static_cast<double>(p.rss_kib) / 1024.0);
    std::printf("\n");
}

// The time of each batch in microseconds per message, timed in the main page from the action
// button's click to the moment the application bar shows the title that the command sets
// after its batch: the worker's messages arrive in order, so by then the page has taken in
// and drawn every line of the batch. The log channel starts empty.
std::optional<std::vector<double>> flood_round(WebDriver& driver) {
    std::vector<double> per_message;
    for (int batch = 1; batch <= kBatches; ++batch) {
        // The worker numbers its batches for its whole life; the page counts them too.
        const std::string script =
            "const done = arguments[0];"
            "window.floodBatch = (window.floodBatch || 0) + 1;"
            "const body = document.querySelector('.output-panel__body');"
            "const action = document.querySelector('.left-view__actions button');"
            "if (!body || !action) { done('no panel or action'); return; }"
            "const shown = () => document.querySelector('.application-bar button[aria-label=\"Output flood ' + window.floodBatch + '\"]') !== null;"
            "const observer = new MutationObserver(() => {"
            "  if (!shown()) return;"
            "  observer.disconnect();"
            "  done((performance.now() - start) * 1000 / " + std::to_string(kBatchSize) + ");"
            "});"
            "observer.observe(document.querySelector('.application-bar'), { childList: true, subtree: true, attributes: true });"
            "const start = performance.now();"
            "action.click();";
        auto value = driver.run_async(script);
        if (!value || !value->is_number()) {
            std::fprintf(stderr, "batch %d: %s\n", batch, value ? value->dump().c_str() : "no answer");
            return std::nullopt;
        }
        per_message.push_back(value->get<double>());
    }
    return per_message;
}

struct Flood {
    vantrel::bench::Samples first, last;
    std::vector<std::vector<double>> rounds;
};

// `rounds` rounds of 10,000 messages after one to warm up, the log cleared before each.
std::optional<Flood> flood(int rounds) {
    UserFolders folders;
    write_flood_application(folders);
    Session session;
    if (!start(session, folders)) return std::nullopt;
    WebDriver& driver = *session.driver;
    // The view's action activates the worker, and runs a first batch. It is clicked by a script,
    // as the rounds' own clicks are: the driver's click waits for the navigations it starts, and
    // may give up on the worker's hidden frame.
    if (!driver.click_selector(".application-bar button[aria-label^=\"Output flood\"]") ||
        !poll_until(60s, [&] {
            return number(driver, "const action = document.querySelector('.left-view__actions button');"
                                  "if (!action) return 0; action.click(); return 1;") == 1;
        }) ||
        !driver.click_selector(".status-bar button[aria-pressed=\"false\"]") ||  // Console
        !driver.click_selector(".output-panel__channel[data-channel=\"log\"]")) {
        std::fprintf(stderr, "could not open the flood view and the log\n%s\n", session.app->error_output().c_str());
        return std::nullopt;
    }
    // The first click's batch is the page's batch 1 too.
    driver.run("window.floodBatch = 1;");
    if (!poll_until(60s, [&] {
            return number(driver, "return document.querySelector('.application-bar button[aria-label=\"Output flood 1\"]') ? 1 : 0;") == 1;
        })) {
        std::fprintf(stderr, "the first batch never showed\n");
        return std::nullopt;
    }
    Flood result;
    for (int round = -1; round < rounds; ++round) {
        if (!driver.click_selector("button[aria-label=\"Clear Log\"]")) return std::nullopt;
        auto times = flood_round(driver);
        if (!times) return std::nullopt;
        if (round < 0) continue;
        result.first.add(times->front());
        result.last.add(times->back());
        result.rounds.push_back(*times);
        std::fprintf(stderr, "messages round %d: first thousand %.1f us, last thousand %.1f us per message\n", round + 1,
                     times->front(), times->back());
    }
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "workbench_bench needs an X display; run it through bench/run\n");
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int launches = argc > 1 ? std::atoi(argv[1]) : 5;
    const int message_rounds = argc > 2 ? std::atoi(argv[2]) : 3;

    vantrel::bench::Samples full_ms, none_ms, full_ui, none_ui, full_tree, none_tree;
    std::optional<Launch> last_full, last_none;
    for (int i = 0; i < launches; ++i) {
        vantrel::bench::in_turns(2, static_cast<std::size_t>(i), [&](std::size_t side) {
            auto& last = side == 0 ? last_full : last_none;
            last = launch(side == 0);
            if (!last) return;
            (side == 0 ? full_ms : none_ms).add(last->ms);
            (side == 0 ? full_ui : none_ui).add(last->ui_mib);
            (side == 0 ? full_tree : none_tree).add(last->tree_mib);
        });
        if (!last_full || !last_none) return 1;
        std::fprintf(stderr, "launch %d: 20 applications %.0f ms, UI %.0f MiB, all %.0f MiB; none %.0f ms, UI %.0f MiB, all %.0f MiB\n",
                     i + 1, last_full->ms, last_full->ui_mib, last_full->tree_mib, last_none->ms, last_none->ui_mib,
                     last_none->tree_mib);
    }
    if (launches > 0) {
        std::printf("main window with %d applications and %d tabs against none (%d alternating launches each): median (lowest-highest)\n",
                    kApplications, kTabs, launches);
        std::printf("  launch to interactive, %d applications   %s ms\n", kApplications, vantrel::bench::median_and_spread(full_ms, 0).c_str());
        std::printf("  launch to interactive, none              %s ms\n", vantrel::bench::median_and_spread(none_ms, 0).c_str());
        std::printf("  ratio                                    %.2fx (goal <= 1.5x)\n", full_ms.median() / none_ms.median());
        std::printf("  UI process RSS, %d applications          %s MiB\n", kApplications, vantrel::bench::median_and_spread(full_ui, 0).c_str());
        std::printf("  UI process RSS, none                     %s MiB\n", vantrel::bench::median_and_spread(none_ui, 0).c_str());
        std::printf("  difference                               %+.0f MiB (goal <= +50 MiB)\n", full_ui.median() - none_ui.median());
        std::printf("  all processes RSS, %d applications       %s MiB\n", kApplications, vantrel::bench::median_and_spread(full_tree, 0).c_str());
        std::printf("  all processes RSS, none                  %s MiB\n", vantrel::bench::median_and_spread(none_tree, 0).c_str());
        std::printf("  difference                               %+.0f MiB\n", full_tree.median() - none_tree.median());
        std::printf("the processes of the last launch of each\n");
        print_processes("20 applications", *last_full);
        print_processes("none", *last_none);
        vantrel::bench::print_summary("main window to interactive ms, 20 applications 50 tabs vs none", full_ms, none_ms, 0);
        vantrel::bench::print_summary("UI process RSS MiB, 20 applications 50 tabs vs none", full_ui, none_ui, 0);
        vantrel::bench::print_summary("all processes RSS MiB, 20 applications 50 tabs vs none", full_tree, none_tree, 0);
    }

    auto messages = flood(message_rounds);
    if (!messages) return 1;
    std::printf("output panel, %d messages in batches of %d (%d rounds after a warm-up): us per message, median (lowest-highest)\n",
                kBatches * kBatchSize, kBatchSize, message_rounds);
    std::printf("  first thousand                           %s us\n", vantrel::bench::median_and_spread(messages->first, 1).c_str());
    std::printf("  last thousand                            %s us\n", vantrel::bench::median_and_spread(messages->last, 1).c_str());
    std::printf("  ratio                                    %.2fx (goal <= 1.2x)\n", messages->last.median() / messages->first.median());
    for (std::size_t r = 0; r < messages->rounds.size(); ++r) {
        std::printf("  round %zu, each thousand:", r + 1);
        for (double t : messages->rounds[r]) std::printf(" %.1f", t);
        std::printf("\n");
    }
    vantrel::bench::print_summary("output panel us per message, last vs first thousand of 10000", messages->last,
                                  messages->first, 1);
    return 0;
}
