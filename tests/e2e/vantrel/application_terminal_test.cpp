// A package's terminal session in the real program: its worker asks for a terminal tab, the
// main page starts the session, types a command and sees its output in the session's events;
// a stop ends it with an "exit" event, and the program's exit ends a session that ignores its
// input, with its foreground job.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fstream>

#include "e2e/vantrel/source_dir.h"
#include "e2e/vantrel/vantrel_run.h"
#include "e2e/vantrel/web_driver.h"

namespace vantrel::e2e {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kTerminalApplication = "dev.vantrel.fixture.terminal";

std::string terminal_page_text(WebDriver& driver) {
    auto text = driver.run("return document.body.textContent;");
    return text && text->is_string() ? text->get<std::string>() : "";
}

// The output of the session with `key` that the page has heard of so far, and its exit code.
struct Heard {
    std::string output;
    std::optional<int> exit_code;
};
Heard heard(WebDriver& driver, const std::string& key) {
    auto events = driver.run("return window.terminalEvents || [];");
    Heard h;
    if (!events || !events->is_array()) return h;
    for (const auto& e : *events) {
        if (e.value("terminalKey", "") != key || e.value("applicationId", "") != kTerminalApplication) continue;
        if (e["kind"] == "data")
            for (const auto& b : e["data"]) h.output.push_back(static_cast<char>(b.get<int>()));
        if (e["kind"] == "exit") h.exit_code = e["code"].get<int>();
    }
    return h;
}

json terminal_bytes(std::string_view text) { return json(std::vector<int>(text.begin(), text.end())); }

TEST(ApplicationTerminal, AWorkersShellSessionRunsACommandStopsAndEndsWithTheProgram) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run through ctest)";
    UserFolders folders;
    fs::create_directories(folders.data / "Vantrel" / "applications");
    fs::copy(kSource / "tests" / "fixtures" / "packages" / "terminal-shell",
             folders.data / "Vantrel" / "applications" / "terminal-shell", fs::copy_options::recursive);
    const int inspector = free_loopback_port();
    auto env = fake_subsystem_env("ready");
    env.emplace_back("SHELL", "/bin/sh");
    auto app = VantrelProcess::start(folders, {.env = env, .inspector_port = inspector});
    ASSERT_TRUE(app);
    std::string why;
    auto driver = WebDriver::attach(inspector, &why);
    ASSERT_TRUE(driver) << why << "\n" << app->error_output();
    ASSERT_TRUE(driver->switch_to_page("index.html"));

    // The worker's request opened its tab.
    ASSERT_TRUE(poll_until(kEventLimit, [&] { return terminal_page_text(*driver).find("Probe shell") != std::string::npos; }))
        << terminal_page_text(*driver) << app->error_output();

    // The page hears the sessions' events from before their start.
    auto listening = driver->run_async(
        "const done = arguments[0]; window.terminalEvents = [];"
        "window.__VANTREL__.event.listen('application://terminal', (e) => window.terminalEvents.push(e.payload))"
        ".then(() => done(true), (error) => done(String(error)));");
    ASSERT_TRUE(listening && *listening == true) << (listening ? listening->dump() : "");

    auto start = [&](const std::string& key) -> std::uint64_t {
        auto started = driver->invoke("application_terminal_start",
                                      {{"applicationId", kTerminalApplication},
                                       {"request", {{"terminalKey", key}, {"cols", 80}, {"rows", 24}}}});
        EXPECT_TRUE(started && started->resolved) << (started ? started->value.dump() : "");
        return started && started->resolved ? started->value["id"].get<std::uint64_t>() : 0;
    };
    const std::uint64_t id = start("first");
    ASSERT_NE(id, 0U);
    auto typed = driver->invoke("application_terminal_write", {{"applicationId", kTerminalApplication},
                                                               {"terminalId", id},
                                                               {"data", terminal_bytes("echo \"$((6*7))-$TERM\"\r")}});
    ASSERT_TRUE(typed && typed->resolved) << (typed ? typed->value.dump() : "");
    EXPECT_TRUE(poll_until(kEventLimit, [&] {
        return heard(*driver, "first").output.find("42-xterm-256color") != std::string::npos;
    })) << heard(*driver, "first").output;

    auto stopped = driver->invoke("application_terminal_stop", {{"applicationId", kTerminalApplication}, {"terminalId", id}});
    ASSERT_TRUE(stopped && stopped->resolved) << (stopped ? stopped->value.dump() : "");
    EXPECT_TRUE(poll_until(kEventLimit, [&] { return heard(*driver, "first").exit_code.has_value(); }));
    EXPECT_EQ(heard(*driver, "first").exit_code, 0) << "the shell obeyed the exit text";

    // A second session busy with a foreground job that ignores its input and SIGHUP (so the
    // terminal's hang-up at our exit would not end it): the program's exit ends it after the
    // grace, and the program still exits.
    const std::uint64_t busy = start("busy");
    ASSERT_NE(busy, 0U);
    const fs::path pid_file = folders.root / "job.pid";
    const std::string job =
        "sh -c 'trap \"\" HUP; echo $$ > " + pid_file.string() + "; echo started; exec sleep 1000'\r";
    auto busy_typed = driver->invoke("application_terminal_write",
                                     {{"applicationId", kTerminalApplication}, {"terminalId", busy}, {"data", terminal_bytes(job)}});
    ASSERT_TRUE(busy_typed && busy_typed->resolved);
    ASSERT_TRUE(poll_until(kEventLimit, [&] { return heard(*driver, "busy").output.find("started\r\n") != std::string::npos; }))
        << heard(*driver, "busy").output;
    int job_pid = 0;
    std::ifstream(pid_file) >> job_pid;
    ASSERT_GT(job_pid, 0);

    driver.reset();
    app->signal(SIGTERM);
    auto status = app->wait_for_exit(kEventLimit + std::chrono::seconds(10));
    ASSERT_TRUE(status) << app->error_output();
    EXPECT_EQ(status->code, 0);
    EXPECT_TRUE(poll_until(kEventLimit, [&] { return ::kill(job_pid, 0) == -1 && errno == ESRCH; }));
}

}  // namespace
}  // namespace vantrel::e2e
