// Application processes and terminals in the real program, as the main page meets them:
// - the events reach the page as JSON text with the members in the Parts' order;
// - floods of output through a process and through a terminal leave vantrel's memory within
//   64 MiB of where it was, and the page answers meanwhile, since output is read only as fast
//   as the page takes it;
// - six stops of processes that ignore their end run together, within about one grace period,
//   while another application's run answers at once;
// - after SIGKILL of vantrel nothing it started is left within 2 s: not the subsystem, not an
//   application's process or the child it left in its group, not a terminal's job, nor any
//   other child of vantrel's.
// One program start for all of it.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "base/fs/read_file.h"
#include "e2e/vantrel/vantrel_run.h"
#include "e2e/vantrel/web_driver.h"
#include "support/child_processes.h"

namespace vantrel::e2e {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

const fs::path kSource = VANTREL_SOURCE_DIR;
constexpr const char* kFlood = "dev.vantrel.fixture.flood";
constexpr const char* kFloodOther = "dev.vantrel.fixture.flood-other";
// 256 MiB each way by default (the bound does not grow with the volume); VANTREL_E2E_FLOOD_MIB
// sets another size, e.g. 1024 for the figure of a gigabyte.
const std::uint64_t kFloodBytes = [] {
    const char* mib = std::getenv("VANTREL_E2E_FLOOD_MIB");
    return (mib ? std::strtoull(mib, nullptr, 10) : 256ull) << 20;
}();

// vantrel's resident memory, in MiB.
double resident_mib(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// WebKitWebDriver takes a script on one line.
std::string one_line(std::string script) {
    std::ranges::replace(script, '\n', ' ');
    return script;
}

bool is_gone(int pid) {
    for (const auto& p : test_support::running_processes())
        if (p.pid == pid && p.state != 'Z') return false;
    return true;
}

std::vector<int> pids_in(const fs::path& file) {
    std::vector<int> pids;
    poll_until(kEventLimit, [&] {
        auto text = vantrel::fs::read_file(file);
        if (!text) return false;
        std::istringstream in(*text);
        pids.clear();
        for (int pid = 0; in >> pid;) pids.push_back(pid);
        return pids.size() >= 2 || (!pids.empty() && text->find('\n') != std::string::npos);
    });
    return pids;
}

class ApplicationOutput : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run through ctest)";
        const fs::path applications = folders.data / "Vantrel" / "applications";
        fs::create_directories(applications);
        const fs::path fixture = kSource / "tests" / "fixtures" / "packages" / "output-flood";
        fs::copy(fixture, applications / "flood", fs::copy_options::recursive);
        // A second application, to show that one application's stops hold up no other's calls.
        fs::copy(fixture, applications / "flood-other", fs::copy_options::recursive);
        std::ifstream in(fixture / "vantrel.package.json");
        std::string manifest((std::istreambuf_iterator<char>(in)), {});
        manifest.replace(manifest.find(kFlood), std::string_view(kFlood).size(), kFloodOther);
        std::ofstream(applications / "flood-other" / "vantrel.package.json") << manifest;

        const int inspector = free_loopback_port();
        auto env = fake_subsystem_env("ready");
        env.emplace_back("SHELL", "/bin/sh");
        app = VantrelProcess::start(folders, {.env = env, .inspector_port = inspector});
        ASSERT_TRUE(app);
        std::string why;
        driver = WebDriver::attach(inspector, &why);
        ASSERT_TRUE(driver) << why << "\n" << app->error_output();
        ASSERT_TRUE(driver->switch_to_page("index.html"));
        // Every event of both kinds: small ones as the text the page received, output counted.
        auto listening = driver->run_async(one_line(R"(
            const done = arguments[0];
            window.heard = { texts: [], bytes: {} };
            const hear = (e) => {
              const p = e.payload;
              const key = (p.terminalId !== undefined ? 't' : 'p') + (p.terminalId ?? p.processId);
              if (Array.isArray(p.data)) window.heard.bytes[key] = (window.heard.bytes[key] || 0) + p.data.length;
              if (!Array.isArray(p.data) || p.data.length < 64) window.heard.texts.push(JSON.stringify(p));
            };
            Promise.all([window.__VANTREL__.event.listen('application://process', hear),
                         window.__VANTREL__.event.listen('application://terminal', hear)])
              .then(() => done(true), (error) => done(String(error)));)"));
        ASSERT_TRUE(listening && *listening == true) << (listening ? listening->dump() : "");
        // The main page's discovery has registered the applications.
        ASSERT_TRUE(poll_until(kEventLimit, [&] {
            auto r = driver->invoke("application_process_run",
                                    {{"applicationId", kFloodOther}, {"request", {{"file", "bin/hi"}}}});
            return r && r->resolved;
        })) << app->error_output();
    }

    std::vector<std::string> texts() {
        auto t = driver->run("return window.heard.texts;");
        return t && t->is_array() ? t->get<std::vector<std::string>>() : std::vector<std::string>{};
    }
    bool heard_text(const std::string& text) {
        return poll_until(kEventLimit, [&] { return std::ranges::count(texts(), text) > 0; });
    }
    std::uint64_t bytes_heard(const std::string& key) {
        auto b = driver->run("return window.heard.bytes['" + key + "'] || 0;");
        return b && b->is_number() ? b->get<std::uint64_t>() : 0;
    }
    std::uint64_t run(const std::string& application, const json& request) {
        auto r = driver->invoke("application_process_run", {{"applicationId", application}, {"request", request}});
        EXPECT_TRUE(r && r->resolved) << (r ? r->value.dump() : "");
        return r && r->resolved ? r->value["id"].get<std::uint64_t>() : 0;
    }
    std::uint64_t start_terminal(const json& request) {
        auto r = driver->invoke("application_terminal_start", {{"applicationId", kFlood}, {"request", request}});
        EXPECT_TRUE(r && r->resolved) << (r ? r->value.dump() : "");
        return r && r->resolved ? r->value["id"].get<std::uint64_t>() : 0;
    }
    // Waits until `key` has heard `bytes` of output; meanwhile samples vantrel's memory (the
    // largest growth, MiB) and how long a command round trip from the page takes (the
    // longest, ms).
    void flood_until(const std::string& key, std::uint64_t bytes, double* growth, double* slowest) {
        const double before = resident_mib(app->pid());
        *growth = 0;
        *slowest = 0;
        const auto limit = Clock::now() + std::chrono::seconds(300);
        while (bytes_heard(key) < bytes && Clock::now() < limit) {
            *growth = std::max(*growth, resident_mib(app->pid()) - before);
            const auto asked = Clock::now();
            auto answered = driver->invoke("application_terminal_resize",
                                           {{"applicationId", kFlood}, {"terminalId", 999999}, {"cols", 1}, {"rows", 1}});
            const double took = std::chrono::duration<double, std::milli>(Clock::now() - asked).count();
            EXPECT_TRUE(answered);
            *slowest = std::max(*slowest, took);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        *growth = std::max(*growth, resident_mib(app->pid()) - before);
    }

    UserFolders folders;
    std::unique_ptr<VantrelProcess> app;
    std::unique_ptr<WebDriver> driver;
};

TEST_F(ApplicationOutput, OrderedEventsBoundedMemoryStopsApartAndNothingLeftAfterAKill) {
    // The members as the Parts order them, in the text the page received.
    const auto hi = run(kFlood, {{"file", "bin/hi"}});
    const std::string process_head =
        std::string(R"({"applicationId":")") + kFlood + R"(","processId":)" + std::to_string(hi) + R"(,"kind":)";
    EXPECT_TRUE(heard_text(process_head + R"("stdout","data":[104,105],"code":null,"message":null})"));
    EXPECT_TRUE(heard_text(process_head + R"("exit","data":null,"code":3,"message":null})"));
    const auto terminal_hi = start_terminal({{"command", "bin/hi"}, {"terminalKey", "order"}, {"cols", 80}, {"rows", 24}});
    const std::string terminal_head = std::string(R"({"applicationId":")") + kFlood + R"(","terminalId":)" +
                                      std::to_string(terminal_hi) + R"(,"terminalKey":"order","kind":)";
    EXPECT_TRUE(heard_text(terminal_head + R"("data","data":[104,105],"code":null,"message":null})"));
    EXPECT_TRUE(heard_text(terminal_head + R"("exit","data":null,"code":3,"message":null})"));

    // Floods: vantrel's memory stays within 64 MiB of where it was, and the page answers.
    double growth = 0, slowest = 0;
    const auto flood = run(kFlood, {{"file", "bin/flood"}, {"args", {std::to_string(kFloodBytes)}}});
    flood_until("p" + std::to_string(flood), kFloodBytes, &growth, &slowest);
    EXPECT_EQ(bytes_heard("p" + std::to_string(flood)), kFloodBytes);
    std::printf("process flood of %llu MiB: memory +%.1f MiB, slowest command %.1f ms\n",
                static_cast<unsigned long long>(kFloodBytes >> 20), growth, slowest);
    EXPECT_LT(growth, 64.0);
    EXPECT_LT(slowest, 1000.0) << "a command waited behind the output";
    const auto terminal_flood = start_terminal({{"command", "bin/flood"},
                                                {"args", {std::to_string(kFloodBytes)}},
                                                {"terminalKey", "flood"},
                                                {"cols", 80},
                                                {"rows", 24}});
    flood_until("t" + std::to_string(terminal_flood), kFloodBytes, &growth, &slowest);
    EXPECT_EQ(bytes_heard("t" + std::to_string(terminal_flood)), kFloodBytes);
    std::printf("terminal flood of %llu MiB: memory +%.1f MiB, slowest command %.1f ms\n",
                static_cast<unsigned long long>(kFloodBytes >> 20), growth, slowest);
    EXPECT_LT(growth, 64.0);
    EXPECT_LT(slowest, 1000.0) << "a command waited behind the output";

    // Six stops of processes that ignore their end, all at once: they end together after one
    // grace (10 s), and another application's run answers meanwhile.
    std::vector<std::uint64_t> deaf;
    for (int i = 0; i < 6; ++i)
        deaf.push_back(run(kFlood, {{"file", "bin/deaf"}, {"args", {(folders.root / ("deaf" + std::to_string(i))).string()}}}));
    for (int i = 0; i < 6; ++i) ASSERT_EQ(pids_in(folders.root / ("deaf" + std::to_string(i))).size(), 2U);
    auto stops = driver->run_async(one_line(R"(
        const done = arguments[0];
        const [ids, app, other] = )" + json::array({json(deaf), kFlood, kFloodOther}).dump() + R"(;
        const invoke = window.__VANTREL__.core.invoke;
        const started = performance.now();
        const all = Promise.all(ids.map((id) => invoke('application_process_stop', { applicationId: app, processId: id })));
        setTimeout(async () => {
          const asked = performance.now();
          const r = await invoke('application_process_run', { applicationId: other, request: { file: 'bin/hi' } });
          const runTook = performance.now() - asked;
          await all;
          done({ runTook, stopsTook: performance.now() - started, detached: r.detached });
        }, 1000);)"));
    ASSERT_TRUE(stops && stops->is_object()) << (stops ? stops->dump() : "");
    std::printf("six stops: %.0f ms; another application's run meanwhile: %.1f ms\n",
                (*stops)["stopsTook"].get<double>(), (*stops)["runTook"].get<double>());
    EXPECT_LT((*stops)["runTook"].get<double>(), 1000.0);
    EXPECT_LT((*stops)["stopsTook"].get<double>(), 10'000.0 + 4'000.0) << "one after the other they take 60 s";
    for (int i = 0; i < 6; ++i)
        for (int pid : pids_in(folders.root / ("deaf" + std::to_string(i))))
            EXPECT_TRUE(poll_until(kEventLimit, [&] { return is_gone(pid); })) << pid;

    // A crash: a process that ignores its end with a child in its group, a terminal's shell with
    // a job that ignores the hang-up, and the subsystem; SIGKILL of vantrel ends them all.
    run(kFlood, {{"file", "bin/deaf"}, {"args", {(folders.root / "left").string()}}});
    const auto left = pids_in(folders.root / "left");
    ASSERT_EQ(left.size(), 2U);
    const auto shell = start_terminal({{"terminalKey", "shell"}, {"cols", 80}, {"rows", 24}});
    const fs::path job_file = folders.root / "job";
    const std::string job = "sh -c 'trap \"\" HUP TERM; echo $$ > " + job_file.string() + "; exec sleep 1000' &\r";
    std::vector<int> bytes(job.begin(), job.end());
    auto typed = driver->invoke("application_terminal_write",
                                {{"applicationId", kFlood}, {"terminalId", shell}, {"data", bytes}});
    ASSERT_TRUE(typed && typed->resolved);
    const auto job_pid = pids_in(job_file);
    ASSERT_EQ(job_pid.size(), 1U);
    std::set<int> children;
    for (const auto& p : test_support::running_processes())
        if (p.parent == app->pid() && p.state != 'Z') children.insert(p.pid);
    ASSERT_FALSE(children.empty());

    driver.reset();
    app->signal(SIGKILL);
    ASSERT_TRUE(app->wait_for_exit(std::chrono::seconds(10)));
    const auto killed = Clock::now();
    std::vector<int> expected_gone(children.begin(), children.end());
    expected_gone.insert(expected_gone.end(), left.begin(), left.end());
    expected_gone.push_back(job_pid[0]);
    const bool all_gone = poll_until(std::chrono::seconds(2), [&] {
        return std::ranges::all_of(expected_gone, [](int pid) { return is_gone(pid); });
    });
    const double took = std::chrono::duration<double, std::milli>(Clock::now() - killed).count();
    std::string still;
    for (const auto& p : test_support::running_processes())
        if (std::ranges::count(expected_gone, p.pid) && p.state != 'Z') still += " " + std::to_string(p.pid) + "(" + p.name + ")";
    EXPECT_TRUE(all_gone) << "left after 2 s:" << still;
    std::printf("after SIGKILL of vantrel, everything it started was gone within %.0f ms\n", took);
}

}  // namespace
}  // namespace vantrel::e2e
