// What the end-to-end tests of vantrel share: a user's folders of their own, the running
// program with its captured standard error, the X windows it maps, and waiting for them.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "runtime/spawn/child.h"
#include "runtime/spawn/exit_status.h"
#include "e2e/vantrel/x_windows.h"
#include "support/event_wait.h"
#include "support/free_port.h"
#include "support/program_end.h"

namespace vantrel::e2e {

using namespace std::chrono_literals;
using Env = std::vector<std::pair<std::string, std::string>>;

using test_support::kEventLimit;
using test_support::poll_until;

// Whether the splash's status line says that the start has ended well. The subsystem's own
// "ready" line travels apart from the start's events and may be the last one shown.
inline bool start_has_ended(const std::string& status) { return status == "Platform ready" || status == "tov: ready"; }

// A fresh home of a user: HOME, XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME and XDG_RUNTIME_DIR
// inside one temporary folder that goes away with the object. Without XDG_CACHE_HOME the graphics
// driver puts its shader cache in the home folder of the account, which in the user namespace of a
// regular user's test is root's, and says on standard error that it cannot.
struct UserFolders {
    UserFolders();
    ~UserFolders();
    UserFolders(const UserFolders&) = delete;
    UserFolders& operator=(const UserFolders&) = delete;

    std::filesystem::path root, home, data, config, cache, runtime;

    [[nodiscard]] std::filesystem::path settings_file() const { return data / "Vantrel" / "settings.json"; }
    [[nodiscard]] std::filesystem::path legacy_settings_file(std::string_view edition) const {
        return data / std::string(edition) / "settings.json";
    }
    [[nodiscard]] std::filesystem::path autostart_file(std::string_view name) const {
        return config / "autostart" / (std::string(name) + ".desktop");
    }
    // The environment that points the program at these folders.
    [[nodiscard]] Env environment() const;
};

// Writes a whole file, making its folders first.
void put_file(const std::filesystem::path& path, std::string_view bytes);

// The whole standard output of a short command; empty when it could not run.
std::string output_of(const std::string& program, const std::vector<std::string>& args);

// The titles of vantrel's two windows (see x_windows.h for looking at them).
inline constexpr std::string_view kMainTitle = "Vantrel";
inline constexpr std::string_view kSplashTitle = "Starting Vantrel";

// A PNG of the whole screen (ImageMagick's import), kept in VANTREL_E2E_SCREENSHOT_DIR when
// that is set, else in the test's folder; false when none was written.
bool screenshot(const UserFolders& folders, const std::string& name);

using testing::free_loopback_port;

struct VantrelOptions {
    std::vector<std::string> args;
    Env env;                            // on top of the folders' environment
    std::vector<std::string> env_unset;
    // Accept a WebDriver session on 127.0.0.1:<inspector_port> (0: no automation).
    int inspector_port = 0;
    // The program started: vantrel when empty; vantrel-client's tests start the client.
    std::string program;
    // Put in front of `args` when `inspector_port` is set.
    std::vector<std::string> automation_args{"--automation"};
    // Its standard input stays open as long as the object lives (fakes that end when it closes).
    bool input_open = false;
};

// `vantrel` (or the `program` of its options) started for one test; killed (SIGKILL) if it
// still runs when the object goes. Until the test signals it or waits for its exit, every wait
// of the test ends once it has ended (see test_support::ProgramWatch).
class VantrelProcess {
public:
    static std::unique_ptr<VantrelProcess> start(const UserFolders& folders, VantrelOptions options);
    ~VantrelProcess();

    [[nodiscard]] int pid() const;
    // Everything written to standard output, and to standard error, so far.
    [[nodiscard]] std::string output() const;
    [[nodiscard]] std::string error_output() const;
    void signal(int number);
    // The exit status once the program has ended within `limit`.
    std::optional<process::ExitStatus> wait_for_exit(std::chrono::milliseconds limit);

private:
    VantrelProcess(process::Child child, std::string name);
    // Standard error once its stream has ended, or at the bound of any event (a child of the
    // program may hold it open), for the description of the program's end.
    std::string final_error_output();

    process::Child child_;
    std::optional<process::ExitStatus> status_;
    // Shared with its reader thread, which may outlive this object while a child of the
    // program still holds the pipe.
    struct Output {
        std::mutex mutex;
        std::condition_variable changed;
        std::string text;
        bool ended = false;
    };
    static std::shared_ptr<Output> read_in_background(UniqueFd pipe);
    std::shared_ptr<Output> output_;
    std::shared_ptr<Output> error_output_;
    bool error_output_waited_ = false;
    std::unique_ptr<test_support::ProgramWatch> watch_;
};

// The built programs, as CMake gives them.
std::string vantrel_path();
std::string fake_notification_server_path();
// The build tree, and the CMake that made it (for installing from it).
std::string build_tree_path();
std::string cmake_path();
std::string fake_tov_subsystem_path();
std::string fake_vantrel_client_path();
// True when `pid` runs the fake tov-subsystem: what a measure of vantrel's own processes leaves out.
bool is_fake_tov_subsystem(int pid);

// The environment of a fake tov-subsystem in the given mode (see tests/fakes/fake_tov_subsystem.cpp).
Env fake_subsystem_env(std::string_view mode);

}  // namespace vantrel::e2e
