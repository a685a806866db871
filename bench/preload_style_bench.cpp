// What the preloaded style sheet script of vantrel-client's views costs a page: vantrel-client
// against a bare WebKitGTK window (bare_webkit_window, default settings, no scripts) on the same
// X display, both showing the pages of a remote application server (the tests' fake). A page
// times four DOM workloads in its main thread (each batch with the microtasks it queued, where
// mutation observers run; the median of five runs of each), then goes on to a static page of
// 60,000 elements and takes its time from navigation start to DOMContentLoaded. Each reports to
// the server. The bare window also runs with its web process in WebKit's sandbox, as the
// client's is, to tell the sandbox's share. The three run in turns, the one that goes first
// changing. Figures are medians, with the lowest and highest beside.
// Run it on a private desktop in a network namespace of its own (bench/run does): it serves
// 127.0.0.1:4875. Argument: [rounds].
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "e2e/vantrel-client/client_run.h"
#include "summary.h"
#include "support/tov_process.h"

namespace {

using namespace vantrel::e2e;

constexpr const char* kTitle = "Preload Bench";

// Readiness first (vantrel-client shows its window on it), then the workloads once loaded.
const char* const kWorkloads = R"html(<!doctype html>
<html><head><meta charset="utf-8"><title>Workloads</title>
<script>fetch("http://127.0.0.1:4875/api/ready", { cache: "no-store" }).catch(() => {});</script>
</head><body><script>
const run = new URLSearchParams(location.search).get('run');
const turn = () => new Promise((resolve) => setTimeout(resolve, 0));

// Main-thread milliseconds of `batches` batches in a box of their own, each batch followed by
// the microtasks it queued (`await null` resumes after the mutation observers' delivery).
async function timed(batches, prepare, batch) {
  const box = document.body.appendChild(document.createElement('div'));
  const state = prepare(box);
  await turn();
  const start = performance.now();
  for (let i = 0; i < batches; ++i) {
    batch(box, i, state);
    await null;
  }
  const total = performance.now() - start;
  box.remove();
  await turn();
  return total;
}

const workloads = {
  // 20,000 single appends in 200 batches.
  appends: () => timed(200, () => ({}), (box, i) => {
    for (let k = 0; k < 100; ++k) {
      const row = document.createElement('div');
      row.textContent = 'row ' + (i * 100 + k);
      box.appendChild(row);
    }
  }),
  // One insertAdjacentHTML of 20,000 rows.
  adjacent: () => timed(1, () => {
    let rows = '';
    for (let k = 0; k < 20000; ++k) rows += '<div class="row"><span>' + k + '</span> row</div>';
    return { rows };
  }, (box, i, state) => box.insertAdjacentHTML('beforeend', state.rows)),
  // 20,000 href changes of 100 anchors, in 200 batches.
  hrefs: () => timed(200, (box) => {
    const anchors = [];
    for (let k = 0; k < 100; ++k) anchors.push(box.appendChild(document.createElement('a')));
    return { anchors };
  }, (box, i, state) => {
    for (let k = 0; k < 100; ++k) state.anchors[k].href = '#a' + (i * 100 + k);
  }),
  // 200 subtrees of 100 elements, each made and appended.
  subtrees: () => timed(200, () => ({}), (box, i) => {
    const tree = document.createElement('section');
    for (let k = 1; k < 100; ++k) tree.appendChild(document.createElement(k % 2 ? 'p' : 'span')).textContent = i + '.' + k;
    box.appendChild(tree);
  }),
};

// Each workload runs five times, the five in turns, and reports its median: the first runs of
// a page also time the engine's compiling of the workloads' code.
// The workloads start once the window shows the page and has settled: vantrel-client zooms
// its page to fit as its main window appears, and that layout must not fall into a workload.
const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
const settled = async () => {
  while (document.visibilityState !== 'visible') await new Promise((resolve) => setTimeout(resolve, 50));
  await frame();
  await frame();
  await new Promise((resolve) => setTimeout(resolve, 1000));
};
addEventListener('load', async () => {
  await settled();
  const times = {};
  for (let repeat = 0; repeat < 5; ++repeat)
    for (const [name, workload] of Object.entries(workloads)) (times[name] ||= []).push(await workload());
  const query = new URLSearchParams();
  for (const [name, values] of Object.entries(times)) query.set(name, values.sort((a, b) => a - b)[2].toFixed(2));
  await fetch('/report/' + run + '/dom?' + query);
  location.replace('/parse?run=' + run);
});
</script></body></html>
)html";

// A static page of 60,000 elements that reports its time to DOMContentLoaded once loaded.
std::string parse_page() {
    std::string page = R"html(<!doctype html>
<html><head><meta charset="utf-8"><title>Parse</title>
<script>addEventListener('load', () => {
  const [timing] = performance.getEntriesByType('navigation');
  fetch('/report/' + new URLSearchParams(location.search).get('run') + '/parse?ms=' + timing.domContentLoadedEventStart.toFixed(2));
});</script>
</head><body>
)html";
    for (int i = 0; i < 20000; ++i) {
        const std::string n = std::to_string(i);
        page += "<div class=\"row\" id=\"r" + n + "\"><span class=\"a\">" + n + "</span><span class=\"b\">text " + n +
                "</span></div>\n";
    }
    return page + "</body></html>\n";
}

constexpr std::array<const char*, 5> kMeasures = {"parse", "appends", "adjacent", "hrefs", "subtrees"};
constexpr std::array<const char*, 5> kLabels = {
    "parse 60,000 elements to DOMContentLoaded ms", "20,000 single appends in 200 batches ms",
    "insertAdjacentHTML of 20,000 rows ms", "20,000 href changes ms", "200 appends of 100-element subtrees ms"};
using Figures = std::array<double, kMeasures.size()>;

// Starts `options.program` on the workload page of round `run`, takes what the pages report,
// ends the program.
std::optional<Figures> run_workloads(const vantrel::test_support::FakeRemoteServer& server, VantrelOptions options,
                                     const std::string& run) {
    UserFolders folders;
    auto program = VantrelProcess::start(folders, std::move(options));
    if (!program) return std::nullopt;
    const auto dom = wait_for_request(server, "/report/" + run + "/dom", "127.0.0.1");
    const auto parse = dom ? wait_for_request(server, "/report/" + run + "/parse", "127.0.0.1") : std::nullopt;
    program->signal(SIGTERM);
    program->wait_for_exit(30s);
    if (!parse) return std::nullopt;
    Figures figures{};
    for (std::size_t i = 0; i < kMeasures.size(); ++i) {
        const auto& report = i == 0 ? *parse : *dom;
        const std::string value = query_field(report["target"], i == 0 ? "ms" : kMeasures[i]);
        if (value.empty()) return std::nullopt;
        figures[i] = std::atof(value.c_str());
    }
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 7;
    vantrel::testing::TovProcess tov;
    if (!tov.wait_ready()) {
        std::fprintf(stderr, "tov-subsystem did not get ready\n%s", tov.log().c_str());
        return 1;
    }
    UserFolders server_folder;
    vantrel::test_support::FakeRemoteServer server(server_folder.root);
    const auto html = [](const std::string& prefix, const std::string& body) {
        return nlohmann::json{
            {"prefix", prefix}, {"status", 200}, {"headers", {{"content-type", "text/html; charset=utf-8"}}}, {"body", body}};
    };
    server.set_routes(nlohmann::json::array({html("/dom", kWorkloads), html("/parse", parse_page()),
                                             {{"prefix", "/report/"}, {"status", 204}, {"body", ""}}}));

    // The bare window also with its web process in WebKit's sandbox, as the client's is: what
    // of the difference is the sandbox's rather than our views'.
    std::array<vantrel::bench::Samples, kMeasures.size()> client, bare, sandboxed;
    for (int i = 0; i < rounds; ++i) {
        std::optional<Figures> figures[3];
        vantrel::bench::in_turns(3, static_cast<std::size_t>(i), [&](std::size_t side) {
            const std::string run = std::to_string(i) + "cbs"[side];
            const std::string url = server.origin() + "/dom?run=" + run;
            if (side == 0)
                figures[0] = run_workloads(server, {.args = {"-s", url, "-t", kTitle}, .program = client_path()}, run);
            else if (side == 1)
                figures[1] = run_workloads(server, {.args = {"--url", url}, .program = VANTREL_BARE_WEBKIT_WINDOW}, run);
            else
                figures[2] = run_workloads(
                    server, {.args = {"--sandbox", "--url", url}, .program = VANTREL_BARE_WEBKIT_WINDOW}, run);
        });
        if (!figures[0] || !figures[1] || !figures[2]) {
            std::fprintf(stderr, "round %d: a page never reported its figures\n", i + 1);
            return 1;
        }
        for (std::size_t m = 0; m < kMeasures.size(); ++m) {
            client[m].add((*figures[0])[m]);
            bare[m].add((*figures[1])[m]);
            sandboxed[m].add((*figures[2])[m]);
        }
        std::fprintf(stderr, "round %d: parse vantrel-client %.0f ms, bare %.0f ms, bare sandboxed %.0f ms\n", i + 1,
                     (*figures[0])[0], (*figures[1])[0], (*figures[2])[0]);
    }
    std::printf("page workloads with the preloaded style sheet script (%d alternating rounds): median (lowest-highest)\n",
                rounds);
    for (std::size_t m = 0; m < kMeasures.size(); ++m) {
        std::printf("  %s\n    vantrel-client  %s\n    bare WebKitGTK  %s\n    ratio           %.2fx\n"
                    "    bare, sandboxed %s (%.2fx the bare window)\n",
                    kLabels[m], vantrel::bench::median_and_spread(client[m], 1).c_str(),
                    vantrel::bench::median_and_spread(bare[m], 1).c_str(), client[m].median() / bare[m].median(),
                    vantrel::bench::median_and_spread(sandboxed[m], 1).c_str(), sandboxed[m].median() / bare[m].median());
        vantrel::bench::print_summary(std::string("client ") + kLabels[m], client[m], bare[m], 1);
    }
    return 0;
}
