/*
 * Gives each test a temporary home and starts the program in it with its streams captured. A
 * `VantrelProcess` reads both output streams on detached threads into buffers guarded by a mutex,
 * so the program does not stall on a full pipe and the test can look at the text at any time. A
 * watch follows the child until the test signals it, waits for its exit or drops the object; from
 * then on the object itself collects the exit status.
 */
#include "e2e/vantrel/vantrel_run.h"

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>

#include "runtime/spawn/spawn.h"

namespace vantrel::e2e {

UserFolders::UserFolders() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-e2e-XXXXXX").string();
    // `mkdtemp` replaces the X's inside `pattern` itself, so afterwards the string is the name of
    // the new folder.
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    root = pattern;
    home = root / "home";
    data = root / "data";
    config = root / "config";
    cache = root / "cache";
    runtime = root / "run";
    for (const auto& folder : {home, data, config, cache}) std::filesystem::create_directories(folder);
    std::filesystem::create_directory(runtime);
    // The XDG base directory specification wants this folder open to its owner alone (0700).
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
}

UserFolders::~UserFolders() {
    // With an error code `remove_all` reports a failure without throwing, which a destructor must
    // not do.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

Env UserFolders::environment() const {
    return {{"HOME", home.string()},
            {"XDG_DATA_HOME", data.string()},
            {"XDG_CONFIG_HOME", config.string()},
            {"XDG_CACHE_HOME", cache.string()},
            {"XDG_RUNTIME_DIR", runtime.string()}};
}

void put_file(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string output_of(const std::string& program, const std::vector<std::string>& args) {
    process::SpawnSpec spec;
    spec.program = program;
    spec.args = args;
    spec.out = process::Stdio::pipe;
    spec.err = process::Stdio::null;
    auto child = process::spawn(spec);
    if (!child) return {};
    auto out = child->take_stdout();
    std::string text;
    char buffer[4096];
    // Reads to the end before `wait`: a command that writes more than the pipe holds would
    // otherwise block on its output and never exit.
    for (;;) {
        const ssize_t got = ::read(out.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    (void)child->wait();
    return text;
}


bool screenshot(const UserFolders& folders, const std::string& name) {
    const char* keep = std::getenv("VANTREL_E2E_SCREENSHOT_DIR");
    // A variable that is set but empty counts as unset.
    const auto file = (keep && *keep ? std::filesystem::path(keep) : folders.root) / (name + ".png");
    output_of("import", {"-window", "root", file.string()});
    std::error_code ec;
    // For a missing file `file_size` returns the largest value of its type, which is above 0, so
    // `ec` has to be checked as well.
    return std::filesystem::file_size(file, ec) > 0 && !ec;
}


std::unique_ptr<VantrelProcess> VantrelProcess::start(const UserFolders& folders, VantrelOptions options) {
    process::SpawnSpec spec;
    spec.program = options.program.empty() ? vantrel_path() : std::move(options.program);
    spec.args = std::move(options.args);
    spec.env_set = folders.environment();
    // Without compositing WebKit paints into the X window, so screenshots show the pages.
    spec.env_set.emplace_back("WEBKIT_DISABLE_COMPOSITING_MODE", "1");
    spec.env_set.emplace_back("NO_AT_BRIDGE", "1");
    if (options.inspector_port != 0) {
        // Automation arguments go in front: with `args` {"x"} and the default, the program gets
        // "--automation", "x".
        spec.args.insert(spec.args.begin(), options.automation_args.begin(), options.automation_args.end());
        spec.env_set.emplace_back("WEBKIT_INSPECTOR_SERVER", "127.0.0.1:" + std::to_string(options.inspector_port));
    }
    for (auto& entry : options.env) spec.env_set.push_back(std::move(entry));
    spec.env_unset = std::move(options.env_unset);
    spec.in = options.input_open ? process::Stdio::pipe : process::Stdio::null;
    spec.out = process::Stdio::pipe;
    spec.err = process::Stdio::pipe;
    auto child = process::spawn(spec);
    if (!child) return nullptr;
    auto name = std::filesystem::path(spec.program).filename().string();
    return std::unique_ptr<VantrelProcess>(new VantrelProcess(std::move(*child), std::move(name)));
}

// Members are initialised in the order of their declaration: `child_` comes first because both
// pipes are taken from it, and `watch_` last because its callback reads the error output.
VantrelProcess::VantrelProcess(process::Child child, std::string name)
    : child_(std::move(child)),
      output_(read_in_background(child_.take_stdout())),
      error_output_(read_in_background(child_.take_stderr())),
      watch_(test_support::watch_child(std::move(name), child_, status_, [this] { return final_error_output(); })) {}

std::shared_ptr<VantrelProcess::Output> VantrelProcess::read_in_background(UniqueFd pipe) {
    auto output = std::make_shared<Output>();
    // The thread owns the pipe and a share of the buffer and captures nothing of the object, so it
    // can run on detached.
    std::thread([output, pipe = std::move(pipe)] {
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(pipe.get(), buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            // Locked only after the read has returned, so a quiet program does not block a test
            // that asks for the text.
            std::lock_guard lock(output->mutex);
            if (got <= 0) {
                output->ended = true;
                output->changed.notify_all();
                return;
            }
            output->text.append(buffer, static_cast<std::size_t>(got));
        }
    }).detach();
    return output;
}

VantrelProcess::~VantrelProcess() {
    // The watch uses `child_` and `status_`, so it goes first. A status means that the child has
    // already been collected, and its pid may belong to another process by now.
    watch_.reset();
    if (!status_) {
        (void)child_.kill(SIGKILL);
        (void)child_.wait();
    }
}

int VantrelProcess::pid() const { return child_.pid(); }

std::string VantrelProcess::output() const {
    std::lock_guard lock(output_->mutex);
    return output_->text;
}

std::string VantrelProcess::error_output() const {
    std::lock_guard lock(error_output_->mutex);
    return error_output_->text;
}

// Waits at most once: if a child of the program holds the stream open, the first call spends the
// whole limit and later ones return at once with the text so far. The wait releases the mutex, so
// the reader can go on appending.
std::string VantrelProcess::final_error_output() {
    std::unique_lock lock(error_output_->mutex);
    if (!error_output_waited_) {
        error_output_waited_ = true;
        error_output_->changed.wait_for(lock, kEventLimit, [&] { return error_output_->ended; });
    }
    return error_output_->text;
}

void VantrelProcess::signal(int number) {
    // From here on the end of the program is expected, so the watch must not report it.
    watch_.reset();
    (void)child_.kill(number);
}

// Polls without blocking and keeps the status, since a child can be collected only once; a second
// call returns the same status at once. Empty if the program still runs at the limit.
std::optional<process::ExitStatus> VantrelProcess::wait_for_exit(std::chrono::milliseconds limit) {
    watch_.reset();
    poll_until(limit, [&] {
        if (status_) return true;
        auto waited = child_.try_wait();
        // The outer check is for a failed call, the inner one for a child that has not ended;
        // either way the polling goes on.
        if (waited && *waited) status_ = **waited;
        return status_.has_value();
    });
    return status_;
}

std::string vantrel_path() { return VANTREL_PROGRAM; }
std::string fake_tov_subsystem_path() { return VANTREL_FAKE_TOV_SUBSYSTEM; }
std::string fake_vantrel_client_path() { return VANTREL_FAKE_VANTREL_CLIENT; }
std::string fake_notification_server_path() { return VANTREL_FAKE_NOTIFICATION_SERVER; }
std::string build_tree_path() { return VANTREL_BUILD_TREE; }
std::string cmake_path() { return VANTREL_CMAKE; }

// Compares the files themselves, not their paths, so a symbolic link on the way to the fake does
// not matter. A process that is gone or whose link cannot be read gives false.
bool is_fake_tov_subsystem(int pid) {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
    return !ec && std::filesystem::equivalent(exe, fake_tov_subsystem_path(), ec);
}

Env fake_subsystem_env(std::string_view mode) {
    return {{"TOV_SUBSYSTEM_BIN", fake_tov_subsystem_path()}, {"FAKE_TOV_MODE", std::string(mode)}};
}

}  // namespace vantrel::e2e
