// Real shell applications on a private display: the page interface and command bridge, events,
// the capability check, URI schemes, window events and exit requests.
#include <gtest/gtest.h>

#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <boost/asio/post.hpp>

#include "base/text/percent_encoding.h"
#include "runtime/runtime.h"
#include "shell/schemes/app_scheme.h"
#include "shell/bridge/commands.h"
#include "shell/builder.h"
#include "shell/desktop/menus/popup_menu.h"
#include "shell/e2e/test_assets.h"
#include "shell/schemes/asset_protocol.h"
#include "shell/shell_core.h"
#include "shell/windows/webview.h"
#include "shell/windows/window.h"
#include "support/child_processes.h"
#include "support/event_wait.h"
#include "support/temp_dir.h"
#include "support/test_commands.h"

namespace vantrel::shell {
namespace {

using nlohmann::json;

// The script sits in the head, so it starts before the heading exists. That is fine because the
// heading is looked up only when a `ping` event arrives, long after the first awaited call.
constexpr const char* probe_html = R"(<!doctype html>
<html><head><meta charset="utf-8"><title>probe</title><script src="/probe.js"></script></head>
<body style="background:#1e3a5f;color:white;font:32px sans-serif"><h1 id="state">shell probe</h1></body></html>)";

// Each step is awaited, so the reports arrive in this order. `failureText` turns a rejection into
// text and gives `resolved` when a call that should fail succeeds. The end is a chain: the page
// listens for `ping`, then sends itself `self`, whose handler stops listening, emits `broadcast`
// and reports `listening`. Only that report makes the test emit `ping`, so `ping` cannot be sent
// before its listener is in place.
constexpr const char* probe_js = R"(
const api = window.__VANTREL__;
const report = (name, value) => api.core.invoke('report', { name: name, value: value === undefined ? null : value });
const failureText = async (call) => { try { await call(); return 'resolved'; } catch (e) { return String(e); } };
(async () => {
  try {
    await report('interface', { window: api.window.getCurrentWindow().label, webview: api.webview.getCurrentWebview().label });
    await report('echo', await api.core.invoke('echo', { value: 42, text: 'h\u00e9 "</script>"' }));
    await report('acl', await failureText(() => api.core.invoke('window|minimize')));
    await report('unknown', await failureText(() => api.core.invoke('no_such_command')));
    await report('array_args', await failureText(() => api.core.invoke('echo', [1, 2])));
    await report('version', await api.app.getVersion());
    await report('plugin', { script: window.__probePluginScript === true,
                             reply: await api.core.invoke('probe|hello', { who: 'page' }),
                             unknown: await failureText(() => api.core.invoke('probe|nothing')) });
    await report('title', await api.window.getCurrentWindow().title());
    await api.event.listen('ping', (event) => {
      document.getElementById('state').textContent = 'ping ' + event.payload.n;
      report('ping', { event: event.event, payload: event.payload, hasId: typeof event.id === 'number' });
    });
    const unlistenSelf = await api.event.listen('self', async (event) => {
      await unlistenSelf();
      await report('self', event.payload);
      await api.event.emit('broadcast', { from: 'page' });
      await report('listening', true);
    });
    await api.event.emitTo('main', 'self', { to: 'main' });
  } catch (e) {
    report('failure', String(e));
  }
})();
)";

// The other scheme's page: no interface, and the bridge refuses it even with the real key.
std::string other_page(const std::string& key) {
    // Makes the same `report` call three ways: with a guessed key, with the real key, and with the
    // real key but as an object instead of JSON text. The replies go back over the page's own
    // scheme, since the bridge is expected to refuse them. The key is pasted into a single-quoted
    // script literal, so it must hold no quote, backslash or line break.
    return R"(<!doctype html><html><body><script>
const result = { hasInterface: typeof window.__VANTREL__ !== 'undefined' };
const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.vantrel;
const message = (key) => ({ key: key, command: 'report', args: { name: 'forged', value: key } });
const post = (value) => handler
  ? handler.postMessage(value).then((r) => JSON.parse(r), (e) => String(e))
  : Promise.resolve('no handler');
const realKey = ')" + key + R"(';
Promise.all([post(JSON.stringify(message('0000'))), post(JSON.stringify(message(realKey))), post(message(realKey))])
.then(([guessed, real, unwrapped]) => {
  result.guessed = guessed;
  result.real = real;
  result.unwrapped = unwrapped;
  return fetch('probe-other://localhost/report', { method: 'POST', body: JSON.stringify(result) });
});
</script></body></html>)";
}

// The pages' own commands, and one of an area of its own, that the program adds to the shell's.
constexpr dispatch::CommandRow probe_rows[] = {
    test_support::test_command("echo"),
    test_support::test_command("report"),
    test_support::test_command("probe|hello"),
};

using ProbeHandler = std::function<void(const dispatch::CommandCall&, json)>;

// The probe rows, answered by `handle`.
void add_probe_commands(Builder& builder, ProbeHandler handle) {
    // One handler answers all the rows, so a test whose page calls more than one of them tells
    // them apart by `call.command()`. Both calls must come before `build`, which consumes the
    // builder.
    builder.commands(*dispatch::CommandTable::create({probe_rows}, {}));
    builder.manage(std::make_shared<test_support::TestCommands>(test_support::TestCommands{std::move(handle)}));
}

// The application a call was made in.
AppHandle app_of(const dispatch::CommandCall& call) {
    // Handlers are registered before the application is built, so they have no handle to capture
    // at that point. They get it from the call instead.
    return call.find_service<detail::ShellCommandServices>()->app();
}

// Leaves a mark that pages compare with `=== true`, so a page where the script did not run reports
// false instead of failing.
constexpr const char* probe_page_script = "window.__probePluginScript = true;";

// Admits what the probe page needs and nothing else.
class ProbeAccess : public CommandAccess {
public:
    // An empty optional refuses the command and a default `Admission` lets it through.
    std::optional<Admission> admit(std::string_view command, const CommandCaller& caller) const override {
        // `probe|nothing` is listed although no row defines it: the page then gets `command
        // probe|nothing not found`, the answer for a missing command, and not the access refusal.
        // `window|minimize` is left out on purpose of the test that expects `not allowed by ACL`,
        // so adding it here would break that test.
        static const std::vector<std::string_view> allowed = {"app|version",    "window|title",
                                                              "event|listen",   "event|unlisten",
                                                              "event|emit",     "event|emit_to",
                                                              "probe|hello",    "probe|nothing"};
        // Both conditions come before the list, so a page from elsewhere, or one in another
        // window, is refused even a listed command.
        if (!caller.local || caller.window_label != "main") return std::nullopt;
        for (auto a : allowed) {
            if (a == command) return Admission{};
        }
        return std::nullopt;
    }
};

// The title follows from the label: `main` gives `Probe main`, a text that several tests compare
// with.
WindowConfig window_config(std::string label, std::string page, bool visible) {
    WindowConfig window;
    window.label = std::move(label);
    window.page = std::move(page);
    // Reads the label back from the window, because the parameter was moved from two lines above.
    window.title = "Probe " + window.label;
    window.inner_size = {640, 400};
    window.visible = visible;
    return window;
}

// A null `table` leaves the asset lookup unset, which suits the tests that open only `blank.html`.
// Tests that pass a table keep their `TestAssets` alive for the whole run. The name and version
// here are also expected values: the page reads back `1.0.4`.
AppConfig config_with(std::vector<WindowConfig> windows, const AssetTable* table) {
    AppConfig config;
    config.product_name = "Probe";
    config.identifier = "dev.vantrel.Probe";
    config.version = "1.0.4";
    config.windows = std::move(windows);
    if (table) config.assets = asset_table_lookup(*table);
    return config;
}

// Ends a run that hangs: the restart code is never held back, and no test expects it. A whole run
// takes moments on a quiet machine, so it gets the bound of one event.
class Deadline {
public:
    // The timer runs on the default main context, the one the application's loop serves, so it
    // fires only while that loop turns. It owns a heap copy of the handle, and its destroy
    // function deletes that copy whether the timer fires or is removed early.
    explicit Deadline(const AppHandle& app)
        : source_(g_timeout_add_seconds_full(
              G_PRIORITY_DEFAULT, static_cast<guint>(test_support::kEventLimit.count()),
              [](gpointer data) -> gboolean {
                  // The failure is recorded without leaving the callback, so the restart still
                  // follows and `run` returns to the test. The test then goes on to its own checks
                  // with the restart code.
                  ADD_FAILURE() << "the test did not finish in time";
                  static_cast<AppHandle*>(data)->restart();
                  return G_SOURCE_REMOVE;
              },
              new AppHandle(app), [](gpointer data) { delete static_cast<AppHandle*>(data); })) {}
    // A copy would share the source id, and the first of the two to be destroyed would end the
    // timer for both.
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;
    ~Deadline() {
        // The source is looked up first because a timer that has fired is already gone, and
        // removing an unknown id makes GLib log a critical message.
        if (GSource* source = g_main_context_find_source_by_id(nullptr, source_)) g_source_destroy(source);
    }

private:
    guint source_;
};

// Writes the run's events as short texts, so that a test can compare the whole sequence at once. A
// request to exit with code 3 becomes `exit_requested:3`, and one without a code becomes
// `exit_requested:none`.
struct RunRecord {
    std::vector<std::string> events;
    void add(const RunEvent& event) {
        switch (event.kind()) {
            case RunEvent::Kind::ready: events.push_back("ready"); break;
            case RunEvent::Kind::exit_requested:
                events.push_back("exit_requested:" + (event.code() ? std::to_string(*event.code()) : "none"));
                break;
            // An exit event without a code would be written as `exit:-1`.
            case RunEvent::Kind::exit: events.push_back("exit:" + std::to_string(event.code().value_or(-1))); break;
        }
    }
};

// Two windows run side by side: `main` walks through the interface, and `other`, served by a
// scheme of the test's own, tries to use the bridge. The run ends with code 3 once both the `ping`
// report and the other page's report are in, in whichever order they come. All the answers are
// compared after the run has returned.
TEST(ShellApp, PageInvokesListensAndIsCheckedAndTheOtherSchemeGetsNoBridge) {
    testing_support::TestAssets assets({{"/index.html", probe_html}, {"/probe.js", probe_js}});
    auto builder = Builder::create();
    ASSERT_TRUE(builder);
    // Read now, because `build` below consumes the builder. The other page needs the real key to
    // show that knowing it is not enough.
    const std::string key = builder->page_call_key();

    // Guards the reports and `finished`, which the command handler, the scheme handler and
    // `finish_if_done` share.
    std::mutex mutex;
    std::map<std::string, json> reports;
    std::optional<json> other_report;
    std::vector<std::string> other_scheme_threads;
    bool finished = false;

    // Called after either of the two last reports, and does nothing until both are there. It takes
    // the mutex itself, and the mutex is not recursive, so callers must have let go of it first.
    // `finished` keeps the exit to a single request, which the recorded events rely on.
    auto finish_if_done = [&](const AppHandle& app) {
        std::lock_guard lock(mutex);
        if (finished || !reports.contains("ping") || !other_report) return;
        finished = true;
        // When this variable names a file, the screen is saved there before the exit. The command
        // runs on a thread of its own, so the main loop can go on drawing the windows meanwhile.
        // The exit is asked for only after the command has ended, and the thread holds copies
        // because it is detached.
        if (const char* shot = std::getenv("VANTREL_SHELL_SCREENSHOT")) {
            const std::string command = std::string("import -window root ") + shot;
            std::thread([command, app] {
                (void)std::system(command.c_str());
                app.exit(3);
            }).detach();
            return;
        }
        app.exit(3);
    };

    builder->command_access(std::make_shared<ProbeAccess>()).page_script(probe_page_script);
    add_probe_commands(*builder, [&](const dispatch::CommandCall& call, json args) {
        if (call.command() == "probe|hello") {
            call.responder()->resolve(json{{"hello", args.value("who", "")}, {"webview", call.webview()}});
            return;
        }
        // `echo` hands its arguments back unchanged, so the page's accented letter, quotes and
        // `</script>` have to survive both directions.
        if (call.command() == "echo") {
            // Answered from a worker thread.
            auto answer = [responder = call.responder(), args = std::move(args)] { responder->resolve(args); };
            // The answer holds its own responder and arguments, since it runs after this handler
            // may have returned.
            boost::asio::post(call.executor(), std::move(answer));
            return;
        }
        const std::string name = args.value("name", "");
        {
            // The lock lives only in this inner block. `finish_if_done` locks the same mutex
            // further down and would deadlock if it were still held.
            std::lock_guard lock(mutex);
            reports[name] = args.value("value", json());
        }
        // The page awaits each report before its next step, so a report left unanswered would stop
        // it there.
        call.responder()->resolve(nullptr);
        // The page has its `ping` listener by now. The event is emitted from another thread, and
        // the join holds this handler until the emit returns, so the emit must not wait for the
        // handler's own thread. The payload has `</script>`, a line separator and a quote, all of
        // which could break a script that the text were pasted into unescaped.
        if (name == "listening") {
            std::thread([app = app_of(call)] {
                (void)app.emit("ping", json{{"n", 1}, {"text", "</script>\u2028'"}});
            }).join();
        }
        if (name == "ping") finish_if_done(app_of(call));
    });
    // One handler plays both parts of the other scheme: it collects the page's POSTed result and
    // serves the page for anything else.
    builder->register_asynchronous_uri_scheme(
        "probe-other", [&](AppHandle app, SchemeRequest request, SchemeResponder responder) {
            if (request.method == "POST" && request.path == "/report") {
                {
                    // Held for the assignment only, for the same reason as in the command handler.
                    // Text that is not JSON does not throw here: it gives a discarded value, which
                    // the `is_object` check after the run catches.
                    std::lock_guard lock(mutex);
                    other_report = json::parse(request.body, nullptr, false);
                }
                // A bare success without a body. The header allows the answer to be read whatever
                // origin the web engine gives this page.
                responder.respond(SchemeResponse{204, "text/plain", {{"Access-Control-Allow-Origin", "*"}}, ""});
                finish_if_done(app);
                return;
            }
            // The page is answered later, from a worker.
            auto answer = [responder, key] { responder.respond(SchemeResponse{200, "text/html", {}, other_page(key)}); };
            // The handler returns before the response exists. The responder is held by copy and
            // used later, which is what makes the scheme asynchronous.
            boost::asio::post(app.runtime().executor(), std::move(answer));
        });

    // `main` names a file of the asset table, while `other` names a full address in the test's
    // scheme. That difference is what the bridge judges them by.
    auto app = std::move(*builder).build(config_with(
        {window_config("main", "index.html", true), window_config("other", "probe-other://localhost/other.html", false)},
        &assets.table()));
    ASSERT_TRUE(app) << app.error().chain();
    std::vector<json> broadcasts;
    // Registered before the run starts, so the page's `broadcast` cannot come too early.
    app->handle().listen("broadcast", [&](const json& payload) { broadcasts.push_back(payload); });
    Deadline deadline(app->handle());

    RunRecord run;
    auto code = app->run([&](const AppHandle&, RunEvent& event) { run.add(event); });
    ASSERT_TRUE(code) << code.error().chain();
    EXPECT_EQ(*code, 3);
    // Exactly one exit request and one exit: a second call to `exit` would show up here.
    EXPECT_EQ(run.events, (std::vector<std::string>{"ready", "exit_requested:3", "exit:3"}));

    EXPECT_EQ(reports["interface"], json::parse(R"({"window":"main","webview":"main"})"));
    EXPECT_EQ(reports["echo"], json::parse(R"({"value":42,"text":"hé \"</script>\""})"));
    // The next three texts tell apart a command refused by the access check, one that does not
    // exist, and one that exists but was given an array for its arguments.
    EXPECT_EQ(reports["acl"], "Command window|minimize not allowed by ACL");
    EXPECT_EQ(reports["unknown"], "command no_such_command not found");
    EXPECT_EQ(reports["array_args"], "invalid args for command echo: expected a JSON object");
    EXPECT_EQ(reports["version"], "1.0.4");
    EXPECT_EQ(reports["plugin"], json::parse(R"({"script":true,"reply":{"hello":"page","webview":"main"},)"
                                             R"("unknown":"command probe|nothing not found"})"));
    EXPECT_EQ(reports["title"], "Probe main");
    EXPECT_EQ(reports["ping"],
              json::parse(R"({"event":"ping","payload":{"n":1,"text":"</script>\u2028'"},"hasId":true})"));
    EXPECT_EQ(reports["self"], json::parse(R"({"to":"main"})"));
    EXPECT_EQ(broadcasts, (std::vector<json>{json::parse(R"({"from":"page"})")}));
    // The page reports under this name only when a step throws, so its text is printed to show
    // which step went wrong.
    EXPECT_FALSE(reports.contains("failure")) << reports["failure"];
    // The other page's calls would store a report under this name. Its absence shows that no call
    // reached the handler, whatever the replies said.
    EXPECT_FALSE(reports.contains("forged"));

    ASSERT_TRUE(other_report && other_report->is_object()) << (other_report ? other_report->dump() : "none");
    EXPECT_EQ((*other_report)["hasInterface"], false);
    // A wrong key is refused as such. With the right key the refusal moves on to where the page
    // comes from, so the two texts show two separate checks.
    EXPECT_EQ((*other_report)["guessed"], json::parse(R"({"err":"page call refused: wrong page-call key"})"));
    EXPECT_EQ((*other_report)["real"],
              json::parse(R"({"err":"page call refused: the page is not served by the app"})"));
    // A call is one JSON text; the same call as an object is not read at all.
    EXPECT_EQ((*other_report)["unwrapped"], json::parse(R"({"err":"page call refused: malformed message"})"));
}

// A webview may run its page in the web process of another: one process fewer, while each page
// keeps its own interface, plugin scripts and caller label on the bridge.
TEST(ShellApp, AWebviewRunsInTheWebProcessItNamesAndKeepsItsOwnCaller) {
    // The four windows load this same page, so any difference between their reports comes from the
    // webview and not from the content.
    constexpr const char* page = R"(<!doctype html><html><body><script>
const api = window.__VANTREL__;
api.core.invoke('report', { window: api.window.getCurrentWindow().label,
                            webview: api.webview.getCurrentWebview().label,
                            plugin: window.__probePluginScript === true });
</script></body></html>)";
    // The map type is written out because the page is given as a pointer and the table holds
    // strings.
    testing_support::TestAssets assets(std::map<std::string, std::string>{{"/index.html", page}});
    struct Row {
        const char* label;
        const char* share_web_process_with;
    };
    // Three web processes: "beside" runs in main's; a webview that names no live webview has
    // one of its own.
    const std::vector<Row> rows = {
        {"main", ""}, {"beside", "main"}, {"apart", ""}, {"orphan", "no-such-webview"}};
    // The order of the rows matters: `main` is configured before `beside`, which names it.
    std::vector<WindowConfig> windows;
    for (const auto& row : rows) {
        windows.push_back(window_config(row.label, "index.html", false));
        windows.back().share_web_process_with = row.share_web_process_with;
    }

    auto builder = Builder::create();
    ASSERT_TRUE(builder);
    std::map<std::string, json> reports;  // by the caller's webview label, on the main thread
    // Those of the applications of earlier tests may still be on their way out.
    const auto earlier = test_support::descendants_named(::getpid(), "WebKitWebProces");
    // Stays empty unless all four pages report, and an empty optional does not equal 3, so a page
    // that never ran also fails the count.
    std::optional<std::size_t> web_processes;
    builder->page_script(probe_page_script);
    add_probe_commands(*builder, [&](const dispatch::CommandCall& call, json args) {
        // The key is the caller as the bridge sees it, while the value holds the labels the page
        // read for itself. Comparing them after the run checks one against the other.
        reports[call.webview()] = std::move(args);
        call.responder()->resolve(nullptr);
        // The map counts distinct labels, so a page that reported twice would not bring the end
        // forward.
        if (reports.size() == rows.size()) {
            // Every page has run, so every web process has started.
            const auto now = test_support::descendants_named(::getpid(), "WebKitWebProces");
            // Only processes that were not there before the application started are counted. The
            // name searched for has 15 letters because Linux cuts a process's name at that length.
            web_processes = std::count_if(now.begin(), now.end(), [&](int pid) {
                return std::find(earlier.begin(), earlier.end(), pid) == earlier.end();
            });
            // The count is taken before this exit, while the pages' processes are still running.
            app_of(call).exit(0);
        }
    });
    auto app = std::move(*builder).build(config_with(windows, &assets.table()));
    ASSERT_TRUE(app) << app.error().chain();
    Deadline deadline(app->handle());
    auto code = app->run([](const AppHandle&, RunEvent&) {});
    ASSERT_TRUE(code) << code.error().chain();

    EXPECT_EQ(web_processes, 3u);
    for (const auto& row : rows) {
        // The row's label is expected three times: as the key, as the window and as the webview.
        // The flag shows that the page script ran in the shared process too.
        EXPECT_EQ(reports[row.label], (json{{"window", row.label}, {"webview", row.label}, {"plugin", true}}))
            << row.label;
    }
}

// A SIGTERM arrives as an exit request with code 0. The callback holds that one back and asks for
// code 7 instead, so the run sees two requests and ends with the second.
TEST(ShellApp, TerminationSignalIsAnExitRequestThatCanBeHeldBack) {
    auto builder = Builder::create();
    ASSERT_TRUE(builder);
    auto app = std::move(*builder).build(config_with({window_config("main", "blank.html", false)}, nullptr));
    ASSERT_TRUE(app);
    Deadline deadline(app->handle());

    RunRecord run;
    auto code = app->run([&](const AppHandle& handle, RunEvent& event) {
        run.add(event);
        // Raised only once the run is ready, when the application's own handling of the signal is
        // expected to be in place.
        if (event.kind() == RunEvent::Kind::ready) std::raise(SIGTERM);
        // Only the request with code 0 is held back. Without this condition the request with code
        // 7 would be held back as well, and each refusal would start another thread.
        if (event.kind() == RunEvent::Kind::exit_requested && event.code() == 0) {
            event.prevent_exit();
            // The second request comes from another thread, after the first has been turned down.
            // The thread is detached, so it takes its own copy of the handle.
            std::thread([handle] { handle.exit(7); }).detach();
        }
    });
    ASSERT_TRUE(code) << code.error().chain();
    EXPECT_EQ(*code, 7);
    EXPECT_EQ(run.events, (std::vector<std::string>{"ready", "exit_requested:0", "exit_requested:7", "exit:7"}));
}

// A blocking job that never ends (a keyring call waiting for a prompt) must not keep the
// program from ending when asked: the exit gives up on it and ends with the exit code.
TEST(ShellAppDeathTest, ExitEndsTheProcessWhileABlockingJobStillRuns) {
    // In this style the child process runs the test program anew instead of going on from a plain
    // fork, so it does not inherit the half-copied state of threads that earlier tests started.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in the child, which must end with code 5. If `run` came back instead of
    // ending the process, the child would end with 0 and the expectation would fail.
    EXPECT_EXIT(
        {
            auto builder = Builder::create();
            auto app = std::move(*builder).build(config_with({window_config("main", "blank.html", false)}, nullptr));
            (void)app->run([](const AppHandle& handle, RunEvent& event) {
                if (event.kind() != RunEvent::Kind::ready) return;
                // The job sleeps far longer than the exit may take, so it is still running when
                // the exit is asked for on the next statement.
                boost::asio::post(handle.runtime().blocking_executor(),
                                  [] { std::this_thread::sleep_for(std::chrono::seconds(60)); });
                handle.exit(5);
            });
            std::_Exit(0);  // the run came back only once the job had ended
        },
        ::testing::ExitedWithCode(5), "");
}

// The callback tries to hold back whatever event it gets, yet the restart goes through after a
// single request.
TEST(ShellApp, RestartIsNeverHeldBack) {
    auto builder = Builder::create();
    ASSERT_TRUE(builder);
    auto app = std::move(*builder).build(config_with({window_config("main", "blank.html", false)}, nullptr));
    ASSERT_TRUE(app);
    RunRecord run;
    auto code = app->run([&](const AppHandle& handle, RunEvent& event) {
        run.add(event);
        if (event.kind() == RunEvent::Kind::ready) handle.restart();
        // Called for each event, the exit request among them. That request still leads to the
        // exit, in contrast to the one with code 0 in the SIGTERM test.
        event.prevent_exit();
    });
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, restart_exit_code);
    // The restart code is the largest 32-bit signed integer, so it stays clear of ordinary exit
    // codes.
    EXPECT_EQ(run.events, (std::vector<std::string>{"ready", "exit_requested:2147483647", "exit:2147483647"}));
}

// `main` is closed twice. The first close is held back and hides the window; the second, after the
// window made at set-up has gone, destroys it and leaves no window, which asks to exit. Between
// the start and these closes, another thread puts its queries to the running main loop.
TEST(ShellApp, ClosesCanBePreventedAndTheLastWindowClosingAsksToExit) {
    auto builder = Builder::create();
    ASSERT_TRUE(builder);
    std::vector<std::string> window_events;
    // Decides between the two closes of `main`. It starts true and is cleared on the main thread
    // just before the second one.
    bool hold_main = true;
    builder->on_window_event([&](const Window& window, WindowEvent& event) {
        if (event.kind() == WindowEvent::Kind::close_requested) {
            window_events.push_back("close_requested:" + window.label());
            if (window.label() == "main" && hold_main) {
                // Holding back the close keeps the window alive, so hiding it is what makes it
                // disappear. It can still be asked whether it is visible.
                event.prevent_close();
                (void)window.hide();
            }
        } else if (event.kind() == WindowEvent::Kind::destroyed) {
            window_events.push_back("destroyed:" + window.label());
        }
    });
    builder->setup([](AppHandle app) -> ErrorOr<void> {
        // The configured windows exist before the set-up step runs.
        auto main = app.get_webview_window("main");
        // An error returned here ends the run before it is ready, so the test would fail with this
        // text.
        if (!main) return make_error("no main window at set-up");
        // `TRY` gives the value or returns the error from this lambda, so a query that fails is
        // not taken for a hidden window.
        if (!TRY(main->is_visible())) return make_error("main is not shown at set-up");
        WindowConfig frame = window_config("application-1", "", true);
        // The two webviews are stacked: the first ends at 36, where the second begins. An empty
        // extent leaves that side without a fixed size.
        std::vector<WebviewConfig> webviews{
            {"frame-application-1", "blank.html", {0, 0, std::nullopt, 36}, true},
            {"content-application-1", "blank.html", {0, 36, std::nullopt, std::nullopt}, true}};
        TRY(app.create_window_with_webviews(frame, webviews));
        return {};
    });
    auto app = std::move(*builder).build(config_with({window_config("main", "blank.html", true)}, nullptr));
    ASSERT_TRUE(app);
    Deadline deadline(app->handle());

    RunRecord run;
    // Two layers: an empty optional means the query never ran, and an `ErrorOr` holding an error
    // means it ran and failed. The checks below need both to hold.
    std::optional<ErrorOr<std::vector<std::string>>> labels_from_worker;
    std::optional<ErrorOr<std::string>> title_from_worker;
    std::optional<ErrorOr<bool>> main_visible_after_close;
    auto code = app->run([&](const AppHandle& handle, RunEvent& event) {
        run.add(event);
        // The steps below start once, at `ready`; later events are only recorded.
        if (event.kind() != RunEvent::Kind::ready) return;
        // Queries from another thread wait for the main loop, which keeps running meanwhile.
        std::thread([&, handle] {
            auto frame = handle.get_webview_window("application-1");
            // A missing window is stored as an error, so the checks after the run fail instead of
            // the thread dereferencing nothing.
            labels_from_worker = frame ? frame->webview_labels() : make_error("no application window");
            title_from_worker = handle.get_webview_window("main")->title();
            // Posted last, after both queries have their results. The closes in it lead to the end
            // of the run, so a query placed after it could come too late.
            handle.run_on_main_thread([&, handle] {
                auto main = handle.get_webview_window("main");
                (void)main->close();  // held back and hidden
                // Asked straight after the close that was held back. The handler has to have
                // hidden the window by then, so this relies on the close request being handled
                // within the call.
                main_visible_after_close = main->is_visible();
                (void)handle.get_webview_window("application-1")->close();
                // Must come before the second close, which would otherwise be held back as well,
                // leaving the run to the deadline.
                hold_main = false;
                (void)main->close();  // the last window: an exit request without code
            });
        }).detach();
    });
    ASSERT_TRUE(code) << code.error().chain();
    EXPECT_EQ(*code, 0);
    // The last window's end asks to exit without a code, and the program then ends with 0.
    EXPECT_EQ(run.events, (std::vector<std::string>{"ready", "exit_requested:none", "exit:0"}));
    // The first request for `main` has no `destroyed` after it, which shows that it was held back.
    // Each later request is followed directly by its window's destruction.
    EXPECT_EQ(window_events,
              (std::vector<std::string>{"close_requested:main", "close_requested:application-1",
                                        "destroyed:application-1", "close_requested:main", "destroyed:main"}));
    ASSERT_TRUE(labels_from_worker && *labels_from_worker);
    EXPECT_EQ(**labels_from_worker, (std::vector<std::string>{"frame-application-1", "content-application-1"}));
    ASSERT_TRUE(title_from_worker && *title_from_worker);
    EXPECT_EQ(**title_from_worker, "Probe main");
    ASSERT_TRUE(main_visible_after_close && *main_visible_after_close);
    EXPECT_FALSE(**main_visible_after_close);
}

// A window made at run time hears its own events from the moment it stands, through its
// destruction; one that fails while being made hears nothing. A webview's page-load handler
// runs as its page starts and as it finishes.
TEST(ShellApp, AWindowsOwnHandlerHearsItFromTheMomentItStands) {
    // The set-up step makes one window that works and one that fails. The first closes itself
    // after its page has loaded, and as it is the only window left, that ends the run.
    auto builder = Builder::create();
    ASSERT_TRUE(builder);
    std::vector<std::string> own_events, broken_events;
    int page_loads = 0;
    std::optional<Error> broken_failure;
    // Makes a handler that writes into the given list. It keeps a reference, so the lists are
    // declared before the application and outlive it.
    auto record = [](std::vector<std::string>& into) {
        return [&into](WindowEvent& event) {
            if (event.kind() == WindowEvent::Kind::close_requested) into.push_back("close_requested");
            if (event.kind() == WindowEvent::Kind::destroyed) into.push_back("destroyed");
        };
    };
    builder->setup([&](AppHandle app) -> ErrorOr<void> {
        WindowConfig own = window_config("own-1", "", true);
        own.on_event = record(own_events);
        WebviewConfig page{"own-1", "blank.html"};
        // The first call, as the page starts, only counts. The second, as it finishes, closes the
        // window, but through the main loop: closing at once would destroy the webview while its
        // own handler is still running.
        page.on_page_load = [&page_loads, app] {
            // Started, then finished: the page has loaded; the window may go.
            if (++page_loads == 2) app.main_thread()->defer([app] { (void)app.get_webview_window("own-1")->close(); });
        };
        TRY(app.create_window_with_webviews(own, {page}));

        WindowConfig broken = window_config("broken", "", false);
        broken.on_event = record(broken_events);
        // Two webviews with one label, so the second cannot be added and the making of the window
        // fails partway.
        const std::vector<WebviewConfig> twice{{"same", "blank.html"}, {"same", "blank.html"}};
        // The error is kept and the set-up goes on, because this failure is expected and must not
        // end the run.
        if (auto made = app.create_window_with_webviews(broken, twice); !made) broken_failure = made.error();
        return {};
    });
    // No window is configured, so the run depends on the one made during set-up.
    auto app = std::move(*builder).build(config_with({}, nullptr));
    ASSERT_TRUE(app);
    Deadline deadline(app->handle());
    RunRecord run;
    // The last window's end asks to exit.
    auto code = app->run([&](const AppHandle&, RunEvent& event) { run.add(event); });
    ASSERT_TRUE(code) << code.error().chain();
    ASSERT_TRUE(broken_failure);
    EXPECT_EQ(broken_failure->message, texts::label_taken("same"));
    // The handler was set before the window was made, yet it hears nothing of the window's
    // removal.
    EXPECT_TRUE(broken_events.empty());
    EXPECT_EQ(own_events, (std::vector<std::string>{"close_requested", "destroyed"}));
    EXPECT_EQ(page_loads, 2);
}

// The asset protocol answers the program's own pages from the blocking pool: an allowed file to a
// fetch and to a module import of a worker (across schemes, which needs the type in the
// response's headers), a file outside the scope with 404.
TEST(ShellApp, TheAssetProtocolServesAllowedFilesAcrossSchemes) {
    // The directory lives as long as the test, so the files are there for the whole run. The one
    // under `private` really exists: its 404 comes from the scope and not from a missing file.
    const vantrel::testing::TempDir temp("vantrel-asset-e2e");
    temp.write("views/note.txt", "allowed note");
    temp.write("views/module.js", "export const value = 'imported';");
    temp.write("private/secret.txt", "secret");
    // The whole path is encoded as one component of the address. `canonical` resolves symbolic
    // links and throws if the file does not exist, so the files have to be written before this is
    // called.
    const auto address = [&](const char* name) {
        return "asset://localhost/" + text::percent_encode_component(std::filesystem::canonical(temp / name).string());
    };
    // The page gathers its three results into a single report, which ends the run. The worker's
    // `onerror` also resolves the promise, so a worker that cannot load gives `worker failed` and
    // does not leave the page waiting.
    const std::string page = R"(<!doctype html><html><body><script>
const report = (value) => window.__VANTREL__.core.invoke('report', value);
const answer = async (url) => { const r = await fetch(url); return { status: r.status, body: await r.text() }; };
(async () => {
  const worker = new Worker('/worker.js', { type: 'module' });
  const imported = await new Promise((resolve) => { worker.onmessage = (e) => resolve(e.data); worker.onerror = () => resolve('worker failed'); });
  report({ allowed: await answer(')" + address("views/note.txt") + R"('),
           outside: await answer(')" + address("private/secret.txt") + R"('),
           imported: imported });
})().catch((e) => report({ failure: String(e) }));
</script></body></html>)";
    // The worker itself comes from the application's own pages and imports the module from the
    // asset scheme. It posts either the module's value or the error's text, so the page hears from
    // it in both cases.
    const std::string worker = "import('" + address("views/module.js") +
                               "').then((m) => postMessage(m.value), (e) => postMessage(String(e)));";
    testing_support::TestAssets assets(std::map<std::string, std::string>{{"/index.html", page}, {"/worker.js", worker}});

    auto builder = Builder::create();
    ASSERT_TRUE(builder);
    auto scope = std::make_shared<AssetProtocolScope>(temp / "home");
    // Only `views` is allowed. Its sibling `private` is not, and that is the file the page expects
    // to be refused.
    ASSERT_TRUE(scope->allow_directory(temp / "views"));
    builder->register_asynchronous_uri_scheme(std::string(asset_protocol_scheme), asset_protocol_handler(scope));
    json report;
    // The first report ends the run, be it the results or a `failure`. A failure then shows its
    // text in the comparison below.
    add_probe_commands(*builder, [&](const dispatch::CommandCall& call, json args) {
        report = std::move(args);
        call.responder()->resolve(nullptr);
        app_of(call).exit(0);
    });
    auto app = std::move(*builder).build(config_with({window_config("main", "index.html", false)}, &assets.table()));
    ASSERT_TRUE(app) << app.error().chain();
    Deadline deadline(app->handle());
    auto code = app->run([](const AppHandle&, RunEvent&) {});
    ASSERT_TRUE(code) << code.error().chain();

    EXPECT_EQ(report, json::parse(R"({"allowed":{"status":200,"body":"allowed note"},)"
                                  R"("outside":{"status":404,"body":"asset not found"},"imported":"imported"})"));
}

// The application menu: a menu bar in the windows that ask for one, and its accelerators in every
// window. The main webview's size (below the bar) comes as a resize of its window; its developer
// tools open and close.
TEST(ShellApp, TheApplicationMenuAndTheMainWebviewsSize) {
    // At `ready` the test first fires the accelerators and looks at the widgets on the main
    // thread. A second thread then works the developer tools and resizes `main`, and that resize
    // ends the run.
    auto builder = Builder::create();
    ASSERT_TRUE(builder);
    std::vector<std::string> chosen;
    builder->on_menu_event([&](const AppHandle&, const std::string& id) { chosen.push_back(id); });
    std::optional<WindowEvent> resize;
    builder->on_window_event([&](const Window& window, WindowEvent& event) {
        // The window starts 640 wide, so a width of 700 marks the resize that the test asks for.
        // Sizes reported while the window is first laid out are passed over.
        if (window.label() != "main" || event.kind() != WindowEvent::Kind::resized || event.width() != 700) return;
        resize = event;
        window.app_handle().exit(0);
    });
    AppConfig config = config_with({window_config("main", "blank.html", false), window_config("other", "blank.html", true)},
                                   nullptr);
    // Only `main` asks for a bar, while the accelerators are expected to work in `other` as well.
    config.windows[0].menu_bar = true;
    config.windows[0].devtools = true;
    // The second item is disabled by its last argument. Its accelerator is fired too, to show that
    // it chooses nothing.
    config.menu = {AppSubmenu{"View", {AppMenuItem{"toggle", "Toggle", "<Primary><Alt>i"},
                                       AppMenuItem{"off", "Off", "<Primary>k", false}}}};
    auto app = std::move(*builder).build(std::move(config));
    ASSERT_TRUE(app);
    Deadline deadline(app->handle());

    std::vector<std::string> bar_labels;
    bool other_has_bar = true;
    std::optional<ErrorOr<bool>> open_after_open, open_after_close;
    auto code = app->run([&](const AppHandle& handle, RunEvent& event) {
        if (event.kind() != RunEvent::Kind::ready) return;
        auto& windows = *handle.core()->windows;
        for (const char* label : {"main", "other"}) {
            GtkWindow* window = windows.find_window(label)->window;
            // The accelerators are fired on the window directly, so no key press and no focus is
            // needed, and a hidden window can be tested. The modifiers are Control and Alt,
            // matching `<Primary><Alt>i`.
            gtk_accel_groups_activate(G_OBJECT(window), GDK_KEY_i, GdkModifierType(GDK_CONTROL_MASK | GDK_MOD1_MASK));
            gtk_accel_groups_activate(G_OBJECT(window), GDK_KEY_k, GDK_CONTROL_MASK);
        }
        // A window with a bar holds a box whose first child is the bar. The checks step down by
        // type, so another layout leaves `bar_labels` empty and fails the comparison instead of
        // making a bad cast.
        GtkWidget* main_child = gtk_bin_get_child(GTK_BIN(windows.find_window("main")->window));
        if (GTK_IS_BOX(main_child)) {
            // The list belongs to the caller and is freed below, but the widgets in it still
            // belong to the container.
            GList* children = gtk_container_get_children(GTK_CONTAINER(main_child));
            if (children && GTK_IS_MENU_BAR(children->data)) {
                GList* menus = gtk_container_get_children(GTK_CONTAINER(children->data));
                for (GList* m = menus; m; m = m->next) bar_labels.emplace_back(gtk_menu_item_get_label(GTK_MENU_ITEM(m->data)));
                g_list_free(menus);
            }
            g_list_free(children);
        }
        // A window without a bar does not get the box at all. The variable starts as true, so the
        // check also fails if this line is never reached.
        other_has_bar = GTK_IS_BOX(gtk_bin_get_child(GTK_BIN(windows.find_window("other")->window)));
        std::thread([&, handle] {
            const Webview main(handle, "main");
            (void)main.open_devtools();
            open_after_open = main.is_devtools_open();
            (void)main.close_devtools();
            open_after_close = main.is_devtools_open();
            // The resize comes last because it ends the run: the answers about the developer tools
            // have to be in before it. The window was made hidden and is shown after its new size
            // is set.
            auto window = handle.get_webview_window("main");
            (void)window->set_inner_size(PhysicalSize{700, 500});
            (void)window->show();
        }).detach();
    });
    ASSERT_TRUE(code) << code.error().chain();
    // Once for each of the two windows, and never `off`.
    EXPECT_EQ(chosen, (std::vector<std::string>{"toggle", "toggle"}));
    EXPECT_EQ(bar_labels, (std::vector<std::string>{"View"}));
    EXPECT_FALSE(other_has_bar);
    ASSERT_TRUE(open_after_open && *open_after_open);
    EXPECT_TRUE(**open_after_open);
    ASSERT_TRUE(open_after_close && *open_after_close);
    EXPECT_FALSE(**open_after_close);
    ASSERT_TRUE(resize);
    // The window is asked to be 500 high, and the event gives what the webview gets. With a bar
    // above it, that is less than 500 but more than nothing.
    EXPECT_GT(resize->height(), 0u);
    EXPECT_LT(resize->height(), 500u);  // the bar takes its share of the window
}

// An error from the set-up step becomes the result of `run`, with a prefix before its text, and
// `ready` is never sent. Other events are left open: only `ready` is counted.
TEST(ShellApp, FailingSetupEndsTheRunWithItsText) {
    auto builder = Builder::create();
    ASSERT_TRUE(builder);
    builder->setup([](AppHandle) -> ErrorOr<void> { return make_error("could not read the legacy settings"); });
    auto app = std::move(*builder).build(config_with({window_config("main", "blank.html", false)}, nullptr));
    ASSERT_TRUE(app);
    RunRecord run;
    auto code = app->run([&](const AppHandle&, RunEvent& event) { run.add(event); });
    ASSERT_FALSE(code);
    EXPECT_EQ(code.error().message, "Failed to setup app: could not read the legacy settings");
    EXPECT_EQ(std::count(run.events.begin(), run.events.end(), "ready"), 0);
}


// A page's pop-up menu: chosen from, dismissed, released. The page says when it has asked for
// the menu; the test then works the menu as a user would.
constexpr const char* menu_page = R"(<!doctype html><html><body><script>
const api = window.__VANTREL__;
const report = (name, value) => api.core.invoke('report', { name: name, value: value === undefined ? null : value });
const failureText = async (call) => { try { await call(); return 'resolved'; } catch (e) { return String(e); } };
(async () => {
  const menu = await api.menu.create([{ id: 'close', text: 'Close Tab' },
                                      { id: 'others', text: 'Close Other Tabs', enabled: false }]);
  await api.menu.setEnabled(menu, 'others', true);
  const choice = api.menu.popup(menu, 40, 30);
  await report('asked', 'choose');
  const answers = { chosen: await choice };
  const dismissal = api.menu.popup(menu, 5, 5);
  await report('asked', 'dismiss');
  answers.dismissed = await dismissal;
  await api.menu.release(menu);
  answers.afterRelease = await failureText(() => api.menu.popup(menu, 1, 1));
  await report('answers', answers);
})().catch((e) => report('failure', String(e)));
</script></body></html>)";

// Admits the menu commands from local pages of "main" only.
class MenuAccess : public CommandAccess {
public:
    // The prefix includes the bar, so `menu|popup` matches and a name such as `menubar|show` does
    // not. `resources|close` lies outside that prefix and is admitted by its full name.
    std::optional<Admission> admit(std::string_view command, const CommandCaller& caller) const override {
        const bool menu = command.starts_with("menu|") || command == "resources|close";
        if (!menu || !caller.local || caller.window_label != "main") return std::nullopt;
        return Admission{};
    }
};

// Finds an item by its exact text. The walk does not stop at a match, so of two items with the
// same text the last is returned; with none, the result is null. Only the list is freed, and the
// item still belongs to the menu.
GtkWidget* menu_item_labelled(GtkMenu* menu, const char* text) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
    GtkWidget* found = nullptr;
    for (GList* l = children; l != nullptr; l = l->next)
        if (GTK_IS_MENU_ITEM(l->data) && g_strcmp0(gtk_menu_item_get_label(GTK_MENU_ITEM(l->data)), text) == 0)
            found = GTK_WIDGET(l->data);
    g_list_free(children);
    return found;
}

// Runs `work` on the main loop once a pop-up menu is shown.
void when_a_menu_is_shown(std::function<void(GtkMenu*)> work) {
    // The work is needed after this function has returned, so it moves to the heap and the timer
    // owns it. The timer's destroy function deletes it once the work has run.
    auto* held = new std::function<void(GtkMenu*)>(std::move(work));
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, 10,
        [](gpointer data) -> gboolean {
            // Looked for every 10 milliseconds. A menu that is open but not yet mapped counts as
            // not shown, since it has no place on the screen to measure yet.
            GtkMenu* menu = desktop::open_popup_menu();
            if (menu == nullptr || !gtk_widget_get_mapped(GTK_WIDGET(menu))) return G_SOURCE_CONTINUE;
            (*static_cast<std::function<void(GtkMenu*)>*>(data))(menu);
            // Ends the timer, so the work runs once, even when another menu opens later.
            return G_SOURCE_REMOVE;
        },
        held, [](gpointer data) { delete static_cast<std::function<void(GtkMenu*)>*>(data); });
}

// Where the menu stands, from the top-left corner of the webview.
std::pair<int, int> menu_offset(GtkMenu* menu, GtkWidget* webview) {
    // Both origins are measured from the same corner of the screen, so their difference does not
    // depend on where the window stands. A menu at 140, 130 over a webview at 100, 100 gives 40,
    // 30.
    int menu_x = 0, menu_y = 0, view_x = 0, view_y = 0;
    gdk_window_get_origin(gtk_widget_get_window(gtk_widget_get_toplevel(GTK_WIDGET(menu))), &menu_x, &menu_y);
    gdk_window_get_origin(gtk_widget_get_window(webview), &view_x, &view_y);
    // A widget without a window of its own reports the one of its parent, so its position inside
    // that window has to be added.
    if (!gtk_widget_get_has_window(webview)) {
        GtkAllocation allocation;
        gtk_widget_get_allocation(webview, &allocation);
        view_x += allocation.x;
        view_y += allocation.y;
    }
    return {menu_x - view_x, menu_y - view_y};
}

// The page leads and the test follows. Each `asked` report says that a menu has been requested,
// and the test then chooses from the first and dismisses the second. Any other report carries the
// final answers or a failure and ends the run.
TEST(ShellApp, APagesPopupMenuAnswersWithTheChosenItemOrNull) {
    testing_support::TestAssets assets(std::map<std::string, std::string>{{"/index.html", menu_page}});
    auto builder = Builder::create();
    ASSERT_TRUE(builder);
    builder->command_access(std::make_shared<MenuAccess>());
    std::map<std::string, json> reports;
    std::vector<std::string> shown_items;
    std::optional<std::pair<int, int>> offset;
    add_probe_commands(*builder, [&](const dispatch::CommandCall& call, json args) {
        const std::string name = args.value("name", "");
        // A report without a value counts as null, so the comparison with `choose` below is simply
        // false.
        const json value = args.value("value", json());
        reports[name] = value;
        // Answered before the menu is dealt with, because the page waits for this reply before it
        // waits for the choice.
        call.responder()->resolve(nullptr);
        if (name == "asked" && value == "choose") {
            // The work runs from a timer after this handler has returned. It may use the test's
            // own variables by reference, but not `name`, `value` or `call`, so the handle is
            // taken out of the call now and held by copy.
            when_a_menu_is_shown([&, app = app_of(call)](GtkMenu* menu) {
                // The texts and the place are read before the item is activated, because
                // activating it closes the menu.
                for (const auto& item : desktop::describe_gtk_menu(menu)) shown_items.push_back(item.text);
                offset = menu_offset(menu, GTK_WIDGET(app.core()->windows->find_webview("main")->view));
                // This item was created disabled and enabled by a later call from the page.
                // Getting `others` as the choice therefore also shows that the change reached the
                // menu.
                gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), menu_item_labelled(menu, "Close Other Tabs"), TRUE);
            });
        } else if (name == "asked") {
            // Closes the menu without a choice, as pressing Escape would, and the page's promise
            // must then give null.
            when_a_menu_is_shown([](GtkMenu* menu) { gtk_menu_shell_cancel(GTK_MENU_SHELL(menu)); });
        } else {
            // Reached by `answers` and by `failure` alike, so a page that throws ends the run
            // without waiting for the deadline.
            app_of(call).exit(0);
        }
    });
    auto app = std::move(*builder).build(config_with({window_config("main", "index.html", true)}, &assets.table()));
    ASSERT_TRUE(app) << app.error().chain();
    Deadline deadline(app->handle());
    auto code = app->run([](const AppHandle&, RunEvent&) {});
    ASSERT_TRUE(code) << code.error().chain();

    // Checked first, so a script error shows its own text before the comparisons below fail
    // because of it.
    EXPECT_FALSE(reports.contains("failure")) << reports["failure"];
    EXPECT_EQ(shown_items, (std::vector<std::string>{"Close Tab", "Close Other Tabs"}));
    // The page asked for the menu at 40, 30, counted from the webview's corner, and it has to
    // stand exactly there.
    EXPECT_EQ(offset, (std::pair<int, int>{40, 30}));
    // The three answers are the id of the chosen item, null for the dismissed menu, and a
    // rejection once the menu has been released.
    EXPECT_EQ(reports["answers"],
              json::parse(R"({"chosen":"others","dismissed":null,"afterRelease":"unknown menu: 1"})"));
}

}  // namespace
}  // namespace vantrel::shell
