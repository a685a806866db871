/*
 * Adds up the resident memory of a process tree: one snapshot of parent links gives its shape,
 * then each process is read on its own from /proc. The two waiting functions repeat that reading
 * every 250 ms. One stops when two successive sums agree, the other keeps the lowest reading until
 * it stops falling. The list handed out through `processes` is the same reading as the returned
 * sum.
 */
#include "support/process_memory.h"

#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "support/child_processes.h"

namespace vantrel::test_support {

namespace {

// The children of every process.
std::multimap<int, int> children_by_parent() {
    std::multimap<int, int> children;
    for (const auto& process : running_processes()) children.emplace(process.parent, process.pid);
    return children;
}

// A process that ended after the snapshot has no status file to open: the loop reads nothing, and
// the record keeps its pid with an empty name and 0 KiB.
ProcessMemory memory_of(int pid) {
    ProcessMemory memory{.pid = pid};
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        std::istringstream words(line);
        std::string key;
        words >> key;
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
        // Skipping before the children are queued drops the whole subtree. The root is never put
        // to `leave_out`.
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
        // After 200 MiB, a change of 1 MiB ends the wait and one of 3 MiB does not. A previous sum
        // of 0 cannot pass, as no difference is below 0.
        if (std::abs(after - before) < 0.01 * before) break;
    }
    if (processes) *processes = now;
    return sum_mib(now);
}

double held_tree_rss_mib(int root, const std::function<bool(int pid)>& leave_out,
                         std::vector<ProcessMemory>* processes, std::chrono::seconds quiet,
                         std::chrono::seconds limit) {
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + limit;
    auto lowest = process_tree_memory(root, leave_out);
    auto lowest_at = clock::now();
    while (clock::now() < deadline && clock::now() - lowest_at < quiet) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        auto next = process_tree_memory(root, leave_out);
        const double drop = sum_mib(lowest) - sum_mib(next);
        if (drop <= 0) continue;
        // A drop under 1 MiB lowers the mark but leaves the quiet time running. From 100 MiB, 99.5
        // only lowers it; 98.4 after that is 1.1 lower and starts the quiet time again.
        if (drop >= 1.0) lowest_at = clock::now();
        lowest = std::move(next);
    }
    if (processes) *processes = lowest;
    return sum_mib(lowest);
}

}  // namespace vantrel::test_support
