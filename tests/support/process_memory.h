// The resident memory of a process and all its descendants, read from /proc: what a program
// costs the machine with every helper process it started (WebKit's web and network
// processes among them).
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace vantrel::test_support {

struct ProcessMemory {
    int pid = 0;
    std::string name;  // the command name
    long rss_kib = 0;
};

// `root` and its descendants, less each descendant for which `leave_out` holds and its own.
std::vector<ProcessMemory> process_tree_memory(int root, const std::function<bool(int pid)>& leave_out);

// The sum of their resident sizes in MiB once it has settled: read every quarter second until
// two readings differ by less than 1 %, or for five seconds at most.
double settled_tree_rss_mib(int root, const std::function<bool(int pid)>& leave_out,
                            std::vector<ProcessMemory>* processes = nullptr);

// What they hold once the engines inside have let go of their garbage: the lowest sum of their
// resident sizes, in MiB, read every quarter second until no reading has come 1 MiB below it for
// `quiet`, or for `limit` at most. After a burst of work a web process drops what it no longer
// uses in steps, on timers of its own (half a second, a few seconds, ten seconds later), and
// keeps a level between them that a reading settled within the second takes for what it holds.
double held_tree_rss_mib(int root, const std::function<bool(int pid)>& leave_out,
                         std::vector<ProcessMemory>* processes = nullptr,
                         std::chrono::seconds quiet = std::chrono::seconds(15),
                         std::chrono::seconds limit = std::chrono::seconds(90));

}  // namespace vantrel::test_support
