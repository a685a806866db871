// `vantrel --extract-application` against Python's zipfile (ZipFile.extractall), in the same
// run, both unpacking the same package archive of about 200 MB into a fresh folder.
//
// The archive is written by Python's zipfile with Deflate, as packaging scripts make them: the
// manifest and the main script, text files of words (they compress about fourfold) and random
// binary files (they do not compress). Each side runs as a program of its own; the figures are
// its throughput (uncompressed MB per second of wall time) and its peak resident size (the
// child's maximum RSS from wait4). Rounds alternate the side that goes first; medians and the
// spread are printed, and vantrel's floor: its peak RSS when the mode does no work at all (the
// shared libraries of the desktop application it loads). Goals: throughput at least that of zipfile (ratio >= 1.0), peak RSS of
// the extraction under 64 MiB.
//   extract_application_bench [rounds]
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "summary.h"

extern char** environ;

namespace stdfs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Writes the archive: 100 text files of 1.5 MiB and 50 random files of 1 MiB below a few
// folders, after the manifest and main script.
constexpr const char* kMakeArchive = R"(
import os, random, sys, zipfile
rng = random.Random(104)
words = [''.join(rng.choice('abcdefghijklmnopqrstuvwxyz') for _ in range(rng.randint(2, 11))) for _ in range(5000)]
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('vantrel.package.json', '{"manifestVersion": 1, "id": "dev.example.big", "name": "Big", "version": "1.0.0", '
               '"publisher": "Example", "engines": {"vantrel": "*"}, "main": "./main.js", "contributes": {}}')
    z.writestr('main.js', 'export async function activate(context) {}\n')
    for i in range(100):
        text = []
        size = 0
        while size < 1536 * 1024:
            line = ' '.join(rng.choice(words) for _ in range(12)) + '\n'
            text.append(line)
            size += len(line)
        z.writestr(f'docs/part{i // 10}/page{i}.txt', ''.join(text))
    for i in range(50):
        z.writestr(f'assets/blob{i}.bin', os.urandom(1024 * 1024))
)";

constexpr const char* kZipfileExtract = "import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])";

struct Run {
    double seconds = 0;
    double max_rss_mib = 0;
    bool ok = false;
};

// Runs the program to its end, its standard error in /dev/null unless `show_errors`; ok when it
// exits with `expected_status`. Started with posix_spawn and reaped with wait4 here, rather than
// through the spawn module, because the figure wanted is the child's own rusage.
Run run_measured(const std::vector<std::string>& args, int expected_status = 0, bool show_errors = true) {
    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const auto start = Clock::now();
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    if (!show_errors) ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return {};
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid) return {};
    return {std::chrono::duration<double>(Clock::now() - start).count(), usage.ru_maxrss / 1024.0,
            WIFEXITED(status) && WEXITSTATUS(status) == expected_status};
}

std::uintmax_t bytes_below(const stdfs::path& folder) {
    std::uintmax_t total = 0;
    for (const auto& entry : stdfs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) total += entry.file_size();
    return total;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    std::string pattern = (stdfs::temp_directory_path() / "vantrel-extract-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return 1;
    const stdfs::path folder(pattern);
    const stdfs::path archive = folder / "package.zip";
    if (!run_measured({"python3", "-c", kMakeArchive, archive.string()}).ok) {
        std::fprintf(stderr, "python3 could not write the archive\n");
        return 1;
    }
    const stdfs::path vantrel = VANTREL_PROGRAM;

    vantrel::bench::Samples throughput[2], rss[2], floor;
    double megabytes = 0;
    bool failed = false;
    for (int round = 0; round < rounds && !failed; ++round) {
        vantrel::bench::in_turns(2, static_cast<std::size_t>(round), [&](std::size_t side) {
            const stdfs::path destination = folder / ("out-" + std::to_string(round) + "-" + std::to_string(side));
            const Run run = side == 0
                                ? run_measured({vantrel.string(), "--extract-application", archive.string(), destination.string()})
                                : run_measured({"python3", "-c", kZipfileExtract, archive.string(), destination.string()});
            if (!run.ok) {
                std::fprintf(stderr, "%s failed\n", side == 0 ? "vantrel" : "zipfile");
                failed = true;
                return;
            }
            megabytes = static_cast<double>(bytes_below(destination)) / 1e6;
            throughput[side].add(megabytes / run.seconds);
            rss[side].add(run.max_rss_mib);
            stdfs::remove_all(destination);
        });
        const Run idle = run_measured({vantrel.string(), "--extract-application"}, 1, false);
        if (idle.ok) floor.add(idle.max_rss_mib);
    }
    const auto archive_mb = static_cast<double>(stdfs::file_size(archive)) / 1e6;
    stdfs::remove_all(folder);
    if (failed) return 1;

    std::printf("Unpacking a package archive (%.0f MB, %.0f MB unpacked), median of %d alternating rounds\n", archive_mb,
                megabytes, rounds);
    std::printf("  %-40s %s MB/s, peak RSS %s MiB\n", "vantrel --extract-application",
                vantrel::bench::median_and_spread(throughput[0], 1).c_str(),
                vantrel::bench::median_and_spread(rss[0], 1).c_str());
    std::printf("  %-40s %s MB/s, peak RSS %s MiB\n", "python3 zipfile extractall",
                vantrel::bench::median_and_spread(throughput[1], 1).c_str(),
                vantrel::bench::median_and_spread(rss[1], 1).c_str());
    std::printf("  %-40s peak RSS %s MiB\n", "vantrel --extract-application, no work",
                vantrel::bench::median_and_spread(floor, 1).c_str());
    std::printf("  throughput vantrel / zipfile: %.2fx (goal >= 1.0x); vantrel's peak RSS %.1f MiB (goal < 64 MiB)\n",
                throughput[0].median() / throughput[1].median(), rss[0].high());
    vantrel::bench::print_summary("extraction MB/s, 200 MB package, vantrel vs zipfile", throughput[0], throughput[1], 1);
    vantrel::bench::print_summary("extraction peak RSS MiB, vantrel vs zipfile", rss[0], rss[1], 1);
    return 0;
}
