// Discovery of 500 packages in one root against a plain listing of the same folders that
// parses each manifest with nlohmann::json and checks nothing. The scan also reads the
// folders' kinds, checks every manifest completely and resolves the files it names, so the
// figure to watch is what that costs over reading the manifests at all (goal <= 1.5x).
// As in the program, the process has its blocking pool, over which the scan spreads the
// packages; the baseline reads them one after the other.
// Rounds alternate the two sides; medians and the spread are printed.
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "packages/application/discovery/scan.h"
#include "runtime/blocking.h"
#include "runtime/runtime.h"
#include "summary.h"

using Clock = std::chrono::steady_clock;
namespace stdfs = std::filesystem;

namespace {

constexpr int kPackages = 500;
constexpr int kRounds = 9;

// A package as applications ship them: a container, two views, two commands and a menu.
void write_package(const stdfs::path& folder, int index) {
    stdfs::create_directories(folder / "dist");
    for (const char* name : {"dist/main.js", "index.html", "settings.html", "light.svg", "dark.svg"})
        std::ofstream(folder / name) << "x";
    nlohmann::ordered_json manifest = nlohmann::ordered_json::parse(R"({
        "manifestVersion": 1, "name": "Example application", "description": "One of many packages",
        "version": "2.3.4", "publisher": "Example Ltd", "engines": {"vantrel": "^1.0"}, "main": "./dist/main.js",
        "activationEvents": ["onStartupFinished"],
        "contributes": {
            "viewContainers": [{"id": "box", "title": "Box", "location": "left", "icon": "vantrel:logo"}],
            "views": [{"id": "home", "title": "Home", "container": "box", "entry": "./index.html"},
                      {"id": "settings", "title": "Settings", "container": "box", "entry": "./settings.html"}],
            "commands": [{"command": "refresh", "title": "Refresh", "icon": "vantrel:refresh"},
                         {"command": "open", "title": "Open", "icon": {"light": "./light.svg", "dark": "./dark.svg"}}],
            "menus": {"view/title": [{"command": "refresh", "view": "home"}, {"command": "open", "view": "home"}]}
        },
        "permissions": ["fs:readWrite", "http:request", "window:create"]
    })");
    manifest["id"] = "dev.example.app" + std::to_string(index);
    manifest["order"] = index % 7;
    std::ofstream(folder / "vantrel.package.json") << manifest.dump(2);
}

// The baseline: the same folders listed, each manifest read and parsed, nothing checked.
std::size_t parse_only(const stdfs::path& root) {
    std::vector<nlohmann::json> manifests;
    for (const auto& entry : stdfs::directory_iterator(root)) {
        if (!entry.is_directory()) continue;
        std::ifstream file(entry.path() / "vantrel.package.json", std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        manifests.push_back(nlohmann::json::parse(text));
    }
    return manifests.size();
}

double millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double time_once(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return millis(Clock::now() - start);
}

}  // namespace

int main() {
    std::string pattern = (stdfs::temp_directory_path() / "vantrel-discovery-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return 1;
    const stdfs::path root = stdfs::path(pattern) / "applications";
    for (int i = 0; i < kPackages; ++i) write_package(root / ("package-" + std::to_string(i)), i);
    vantrel::rt::Runtime runtime(1);  // the blocking pool, of the program's size
    vantrel::rt::set_blocking_executor(runtime.blocking_executor());

    vantrel::bench::Samples scan, baseline;
    for (int round = 0; round < kRounds; ++round)
        vantrel::bench::in_turns(2, static_cast<std::size_t>(round), [&](std::size_t side) {
            if (side == 0) {
                scan.add(time_once([&] {
                    const auto found = vantrel::packages::scan_application_packages({root});
                    if (found.discovery.applications.size() != kPackages) std::abort();
                }));
            } else {
                baseline.add(time_once([&] {
                    if (parse_only(root) != kPackages) std::abort();
                }));
            }
        });
    stdfs::remove_all(pattern);

    std::printf("Discovery of %d packages in one root, median of %d alternating rounds, %u processors\n", kPackages,
                kRounds, std::thread::hardware_concurrency());
    std::printf("  %-40s %s ms\n", "scan_application_packages", vantrel::bench::median_and_spread(scan, 1).c_str());
    std::printf("  %-40s %s ms\n", "list + nlohmann::json::parse", vantrel::bench::median_and_spread(baseline, 1).c_str());
    std::printf("  scan / parse only: %.2fx (goal <= 1.5x)\n", scan.median() / baseline.median());
    vantrel::bench::print_summary("discovery ms, 500 packages, scan vs list and parse", scan, baseline, 1);
    return 0;
}
