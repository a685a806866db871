/*
 * Runs the fake tray host as a child process and talks to it over two pipes. A reader thread
 * splits its standard output into lines under a mutex, and commands go to its standard input one
 * per line. Tests look at that growing list: `saw` matches a line from any time in the run, while
 * `read_menu` compares counts from before and after its command to tell a new answer from an old
 * one.
 */
#include "e2e/vantrel/tray_watcher.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <sstream>
#include <utility>

#include "e2e/vantrel/vantrel_run.h"

namespace vantrel::e2e {

TrayWatcher::TrayWatcher(std::vector<std::string> args) {
    process::SpawnSpec spec;
    spec.program = VANTREL_FAKE_TRAY_WATCHER;
    spec.args = std::move(args);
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
        // Keeps a partial line between reads: "menu-re" followed by "ad\n" becomes one line,
        // "menu-read", once the second piece is there.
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
    // The host is there once the watcher owns its name on the bus: only then may the program start.
    if (!poll_until(kEventLimit, [&] { return saw("ready"); }))
        ADD_FAILURE() << "the tray watcher did not take its name: " << ::testing::PrintToString(lines());
}

TrayWatcher::~TrayWatcher() {
    // The order matters: closing the input makes the fake end, which lets `wait` return and brings
    // the reader to the end of its stream. Joining first would wait for a stream that nothing has
    // ended.
    input_ = UniqueFd();
    if (child_) (void)child_->wait();
    if (reader_.joinable()) reader_.join();
}

std::vector<std::string> TrayWatcher::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

bool TrayWatcher::saw(std::string_view line) const {
    const auto all = lines();
    return std::ranges::find(all, line) != all.end();
}

void TrayWatcher::send(const std::string& command) {
    const std::string line = command + "\n";
    ASSERT_EQ(::write(input_.get(), line.data(), line.size()), static_cast<ssize_t>(line.size()));
}

TrayWatcher::Menu TrayWatcher::read_menu() {
    // Taken before the command goes out, so that the items of an earlier menu are skipped below.
    const auto first = lines().size();
    const auto reads = [&] { return std::ranges::count(lines(), std::string("menu-read")); };
    // A read that fails (the item's menu not on the bus yet) gives an empty menu: the caller asks again.
    const auto failures = [&] {
        return std::ranges::count_if(lines(), [](const std::string& l) { return l.starts_with("menu-error"); });
    };
    const auto before = reads();
    const auto failed_before = failures();
    send("layout");
    Menu menu;
    // A failed read and a timeout both leave the count of "menu-read" lines unchanged, and both
    // give the empty menu.
    if (!poll_until(kEventLimit, [&] { return reads() > before || failures() > failed_before; }) || reads() == before)
        return menu;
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
            // For example, "menu-child 2 5 disabled no-icon Deploy" becomes the entry "  disabled
            // no-icon Deploy" with the id "5" under "Deploy". The label is the rest of the line,
            // so "Build all" keeps its space.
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

}  // namespace vantrel::e2e
