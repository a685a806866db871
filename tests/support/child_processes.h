// The processes of the machine and their parents, as /proc shows them.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::test_support {

struct ProcessEntry {
    int pid = 0;
    int parent = 0;
    char state = 0;    // 'Z' once it has ended and waits to be reaped
    std::string name;  // the command name: the kernel keeps its first 15 bytes
};

// Every process there is now, from /proc/<pid>/stat.
inline std::vector<ProcessEntry> running_processes() {
    std::vector<ProcessEntry> processes;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // "pid (name) state ppid ...": the name may hold spaces and parentheses.
        const auto open = line.find('(');
        const auto close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open) continue;
        ProcessEntry process{.pid = std::stoi(pid), .name = line.substr(open + 1, close - open - 1)};
        std::istringstream rest(line.substr(close + 1));
        if (rest >> process.state >> process.parent) processes.push_back(std::move(process));
    }
    return processes;
}

// The ids of the live children of `parent` named `name`.
inline std::vector<int> children_named(int parent, std::string_view name) {
    std::vector<int> found;
    for (const auto& process : running_processes()) {
        if (process.parent == parent && process.state != 'Z' && process.name == name) found.push_back(process.pid);
    }
    return found;
}

// The ids of the live descendants of `ancestor` named `name` ("WebKitWebProces" for WebKit's web
// processes), whatever started them: WebKit's sandbox puts bwrap between a program and its web
// processes.
inline std::vector<int> descendants_named(int ancestor, std::string_view name) {
    const auto processes = running_processes();
    std::vector<int> tree{ancestor};
    std::vector<int> found;
    // Parents come before their children in no particular order: grow the tree until it stops.
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& process : processes) {
            if (std::ranges::find(tree, process.parent) == tree.end() || std::ranges::find(tree, process.pid) != tree.end())
                continue;
            tree.push_back(process.pid);
            grew = true;
            if (process.state != 'Z' && process.name == name) found.push_back(process.pid);
        }
    }
    return found;
}

}  // namespace vantrel::test_support
