/*
 * Drives the flood fixture through its view's own JavaScript, with the driver as the only link to
 * the worker. Order matters: the package is installed first, the view is opened next, and a flood
 * then runs in the frame where opening left the driver, since its scripts need that frame's
 * window.floodView. Failures come back as false or an empty optional.
 */
#include "e2e/vantrel/worker_flood.h"

#include <chrono>
#include <filesystem>

namespace vantrel::e2e {

namespace fs = std::filesystem;

void install_worker_flood(const UserFolders& folders) {
    const fs::path fixture = fs::path(VANTREL_SOURCE_DIR) / "tests" / "fixtures" / "packages" / "worker-flood";
    const fs::path applications = folders.data / "Vantrel" / "applications";
    fs::create_directories(applications);
    // Without an overwrite option the copy throws when the package's files are already there, so
    // install once per set of folders.
    fs::copy(fixture, applications / "worker-flood", fs::copy_options::recursive);
}

namespace {
constexpr std::string_view kViewFrame = "iframe.view-frame[src*=\"dev.vantrel.fixture.worker-flood\"]";
}  // namespace

bool open_worker_flood(WebDriver& driver) {
    return driver.switch_to_page("index.html") &&
           driver.click_selector(".application-bar [title=\"Worker flood\"]") && driver.switch_to_frame(kViewFrame) &&
           poll_until(kEventLimit, [&] {
               auto connected = driver.run("return window.floodView !== undefined;");
               return connected && *connected == true;
           });
}

std::optional<Flood> run_worker_flood(WebDriver& driver, std::uint64_t bytes, std::string* why) {
    // A rejected request also reaches done, as text, so its reason ends up in `why`, which must
    // not be null.
    auto asked = driver.run_async("const done = arguments[0];"
                                  "window.floodView.request('flood', { bytes: " + std::to_string(bytes) + " })"
                                  ".then(done, (e) => done(String(e)));");
    if (!asked || *asked != true) {
        *why = asked ? asked->dump() : "no answer to the flood's request";
        return std::nullopt;
    }
    // The worker answers "state" at the process's end, or with the state so far after a while;
    // a flood on a loaded machine takes minutes.
    nlohmann::json state;
    const bool ended = poll_until(std::chrono::minutes(15), [&] {
        auto answer = driver.run_async("const done = arguments[0];"
                                       "window.floodView.request('state').then(done, (e) => done(String(e)));");
        if (!answer || !answer->is_object()) return false;
        state = *answer;
        // A missing "exit" reads as null too, so polling goes on until the worker gives it a
        // value.
        return !state["exit"].is_null();
    });
    if (!ended) {
        *why = "the flood did not end; last state: " + state.dump();
        return std::nullopt;
    }
    // Milliseconds become seconds here: 2500 gives 2.5.
    return Flood{.received = state["received"].get<std::uint64_t>(), .seconds = state["ms"].get<double>() / 1000.0};
}

}  // namespace vantrel::e2e
