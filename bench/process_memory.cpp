/*
 * Measures the resident memory of a process and its descendants by reading /proc. One pass over
 * /proc maps parents to children, a walk from the root picks the processes to count, and each
 * one's status file gives its name and size. The settling function repeats that whole walk until
 * two sums in a row nearly agree, so processes started meanwhile are picked up.
 */
#include "process_memory.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace vantrel::bench {

namespace {

// The parent of every process, from /proc/<pid>/stat.
std::multimap<int, int> children_by_parent() {
    std::multimap<int, int> children;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        // A process can end between the listing and this read; it is then skipped.
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // "pid (comm) state ppid ...": the command may hold spaces and parentheses.
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        // For "42 (a) b) S 7" the rest is " S 7", giving parent 7.
        std::istringstream rest(line.substr(close + 1));
        char state = 0;
        int parent = 0;
        if (rest >> state >> parent) children.emplace(parent, std::stoi(name));
    }
    return children;
}

ProcessMemory memory_of(int pid) {
    ProcessMemory memory{.pid = pid};
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        // Extraction stops at white space, so a name with a space keeps its first word.
        if (key == "Name:") words >> memory.name;
        if (key == "VmRSS:") words >> memory.rss_kib;
    }
    return memory;
}

double sum_mib(const std::vector<ProcessMemory>& processes) {
    long kib = 0;
    for (const auto& p : processes) kib += p.rss_kib;
    return static_cast<double>(kib) / 1024.0;
}

}  // namespace

std::vector<ProcessMemory> process_tree_memory(int root, const std::function<bool(int pid)>& leave_out) {
    const auto children = children_by_parent();
    std::vector<ProcessMemory> processes;
    std::vector<int> pending{root};
    while (!pending.empty()) {
        const int pid = pending.back();
        pending.pop_back();
        // Skipping here also drops the descendants reached through this process; the root is never
        // put to leave_out.
        if (pid != root && leave_out(pid)) continue;
        processes.push_back(memory_of(pid));
        for (auto [at, end] = children.equal_range(pid); at != end; ++at) pending.push_back(at->second);
    }
    return processes;
}

double settled_tree_rss_mib(int root, const std::function<bool(int pid)>& leave_out,
                            std::vector<ProcessMemory>* processes) {
    auto now = process_tree_memory(root, leave_out);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        auto next = process_tree_memory(root, leave_out);
        const double before = sum_mib(now), after = sum_mib(next);
        now = std::move(next);
        // From 200 MiB, a change under 2 MiB ends the wait; otherwise the last reading before the
        // deadline stands.
        if (std::abs(after - before) < 0.01 * before) break;
    }
    if (processes) *processes = now;
    return sum_mib(now);
}

}  // namespace vantrel::bench
