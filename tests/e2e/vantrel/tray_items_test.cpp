// Tray items of an application in the real program: a package's worker puts its items into the
// tray menu, a tray host (the fake watcher on the test's session bus) reads them from the
// exported menu, and clicking one there reaches the worker as a tray event.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "base/fs/read_file.h"
#include "e2e/vantrel/main_page_test.h"
#include "runtime/spawn/spawn.h"

namespace vantrel::e2e {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = VANTREL_SOURCE_DIR;

// The fake tray host's watcher (tests/fakes/fake_tray_watcher.cpp): its output lines, and its
// commands. It ends when its input closes.
class TrayWatcher {
public:
    TrayWatcher() {
        process::SpawnSpec spec;
        spec.program = VANTREL_FAKE_TRAY_WATCHER;
        spec.in = process::Stdio::pipe;
        spec.out = process::Stdio::pipe;
        auto child = process::spawn(spec);
        if (!child) {
            ADD_FAILURE() << child.error().message;
            return;
        }
        child_ = std::move(*child);
        input_ = child_->take_stdin();
        reader_ = std::thread([this, out = child_->take_stdout()] {
            std::string pending;
            char buffer[4096];
            for (;;) {
                const ssize_t got = ::read(out.get(), buffer, sizeof buffer);
                if (got < 0 && errno == EINTR) continue;
                if (got <= 0) return;
                pending.append(buffer, static_cast<std::size_t>(got));
                std::lock_guard lock(mutex_);
                for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
                    lines_.push_back(pending.substr(0, end));
                    pending.erase(0, end + 1);
                }
            }
        });
    }
    ~TrayWatcher() {
        input_ = UniqueFd();
        if (child_) (void)child_->wait();
        if (reader_.joinable()) reader_.join();
    }

    [[nodiscard]] std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    [[nodiscard]] bool saw(std::string_view line) const {
        const auto all = lines();
        return std::ranges::find(all, line) != all.end();
    }
    void send(const std::string& command) {
        const std::string line = command + "\n";
        ASSERT_EQ(::write(input_.get(), line.data(), line.size()), static_cast<ssize_t>(line.size()));
    }

    // The exported menu, read once: "<state> <label>" for the top entries and
    // "  <state> <icon|no-icon> <label>" for the entries of their submenus, and the bus ids by label.
    struct Menu {
        std::vector<std::string> entries;
        std::map<std::string, std::string> ids;
    };
    Menu read_menu() {
        const auto first = lines().size();
        const auto reads = [&] { return std::ranges::count(lines(), std::string("menu-read")); };
        const auto before = reads();
        send("layout");
        Menu menu;
        if (!poll_until(kEventLimit, [&] { return reads() > before; })) return menu;
        const auto all = lines();
        for (std::size_t i = first; i < all.size(); ++i) {
            std::istringstream words(all[i]);
            std::string kind, parent, id, state, icon, label;
            words >> kind;
            if (kind == "menu-item") {
                words >> id >> state >> icon;  // the type stands where a child's icon does
                std::getline(words >> std::ws, label);
                menu.entries.push_back(state + " " + label);
            } else if (kind == "menu-child") {
                words >> parent >> id >> state >> icon;
                std::getline(words >> std::ws, label);
                menu.entries.push_back("  " + state + " " + icon + " " + label);
            } else {
                continue;
            }
            menu.ids[label] = id;
        }
        return menu;
    }

private:
    std::optional<process::Child> child_;
    UniqueFd input_;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

using TrayItems = MainPageTest;

TEST_F(TrayItems, AWorkersItemsAppearInTheExportedMenuAndAClickReachesTheWorker) {
    TrayWatcher watcher;
    ASSERT_TRUE(poll_until(kEventLimit, [&] { return watcher.saw("ready"); }));

    const fs::path applications = folders.data / "Vantrel" / "applications";
    fs::create_directories(applications);
    fs::copy(kSource / "tests" / "fixtures" / "packages" / "tray-items", applications / "tray-items",
             fs::copy_options::recursive);
    const fs::path results = folders.root / "chosen.json";
    start_program({{"VANTREL_E2E_RESULTS", results.string()}});
    ASSERT_TRUE(poll_until(kEventLimit, [&] { return watcher.saw("properties-read"); }))
        << ::testing::PrintToString(watcher.lines());

    // "Show", the application's submenu under its name, "Quit".
    const std::vector<std::string> expected = {
        "enabled Show",
        "enabled Tray probe",
        "  enabled icon Build all",
        "  disabled no-icon Deploy",
        "enabled Quit",
    };
    TrayWatcher::Menu menu;
    ASSERT_TRUE(poll_until(kEventLimit, [&] { return (menu = watcher.read_menu()).entries == expected; }))
        << ::testing::PrintToString(menu.entries) << app->error_output();

    watcher.send("click " + menu.ids.at("Build all"));
    ASSERT_TRUE(poll_until(kEventLimit, [&] {
        auto text = vantrel::fs::read_file(results);
        return text && *text == R"({"itemId":"build"})";
    })) << app->error_output();
}

}  // namespace
}  // namespace vantrel::e2e
