// The installer's extraction mode of the real program: a package archive unpacked with no
// display at all, and the one line and exit status of each refusal.
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/text/utf8.h"
#include "base/zip/zip_builder.h"
#include "e2e/vantrel/vantrel_run.h"
#include "runtime/spawn/spawn.h"
#include "packages/application/extraction/extraction_texts.h"
#include "support/file_contents.h"

namespace vantrel::e2e {
namespace {

namespace fs = std::filesystem;
namespace texts = packages::extraction::texts;
using zip::testing::TestEntry;

// The archives are built from these files and the unpacked copies are compared with them again, so
// a file added to the folder takes part only once kPackageFiles names it too.
const fs::path kFixture = fs::path(VANTREL_SOURCE_DIR) / "tests" / "fixtures" / "packages" / "extract-application";

// The fixture package's files, by path, with the modes their entries record.
const std::map<std::string, std::uint32_t> kPackageFiles = {
    {"vantrel.package.json", 0100644}, {"main.js", 0100644}, {"lib/greeting.js", 0100644}, {"bin/tool.sh", 0100755}};

// The map hands out its names sorted, so the entries always stand as bin/tool.sh, lib/greeting.js,
// main.js, vantrel.package.json. The tests below rely on that order and on the count of four when
// they expect an entry's index in a refusal.
std::vector<TestEntry> fixture_entries() {
    std::vector<TestEntry> entries;
    // Method 8 is deflate. A Unix mode belongs in the upper 16 bits of the external attributes:
    // 0100755 is 0x81ED, stored as 0x81ED0000.
    for (const auto& [name, mode] : kPackageFiles)
        entries.push_back({.name = name, .contents = test_support::read_file(kFixture / name), .method = 8,
                           .external_attributes = mode << 16});
    return entries;
}

// Filled only for a run whose two streams ended and whose status was collected. A run that exits
// is judged by `status.code`, a killed one by `status.signal`.
struct Outcome {
    process::ExitStatus status;
    std::string output;
    std::string error_output;
};

// Everything written to `a` and `b` until both are closed; false when that takes longer than
// kEventLimit.
bool read_to_end(int a, int b, std::string& into_a, std::string& into_b) {
    // One deadline covers the whole loop, so a child that keeps trickling output cannot extend it.
    const auto give_up = std::chrono::steady_clock::now() + kEventLimit;
    pollfd fds[2] = {{.fd = a, .events = POLLIN, .revents = 0}, {.fd = b, .events = POLLIN, .revents = 0}};
    std::string* into[2] = {&into_a, &into_b};
    int open = 2;
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(give_up - std::chrono::steady_clock::now());
        // A negative timeout would make poll wait without end, hence the floor of zero. With no
        // time left, poll still reports what is ready now, and returns 0 otherwise, which ends in
        // false.
        const int ready = ::poll(fds, 2, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        for (int i = 0; i < 2; ++i) {
            // Any event leads to a read, not POLLIN alone: a hang-up may come without it, and only
            // the read returning 0 shows that the stream is finished.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            // A read error counts as the end of the stream, just as end of file does; what was
            // read before it is kept.
            if (got <= 0) {
                // Poll skips a negative descriptor, so the finished stream no longer wakes the
                // loop. The descriptor itself stays open, since the caller owns it.
                fds[i].fd = -1;
                --open;
            } else {
                into[i]->append(buffer, static_cast<std::size_t>(got));
            }
        }
    }
    return true;
}

// vantrel with `args`, without any display, run to its end: its status and all it wrote.
// `launcher` comes in front of the program, which it executes in its place (prlimit).
std::optional<Outcome> run_vantrel(const UserFolders& folders, std::vector<std::string> args,
                                   std::vector<std::string> launcher = {}) {
    process::SpawnSpec spec{.program = vantrel_path(), .args = std::move(args), .env_set = folders.environment(),
                            .env_unset = {"DISPLAY", "WAYLAND_DISPLAY"}};
    // The program's path goes in front of its own arguments, then the launcher's options in front
    // of that, and only then is `program` replaced. With {"prlimit", "--core=0", "--"} the result
    // runs prlimit with --core=0, --, the path of vantrel and `args`.
    if (!launcher.empty()) {
        spec.args.insert(spec.args.begin(), spec.program);
        spec.args.insert(spec.args.begin(), launcher.begin() + 1, launcher.end());
        spec.program = launcher.front();
    }
    spec.out = process::Stdio::pipe;
    spec.err = process::Stdio::pipe;
    auto child = process::spawn(spec);
    // An empty result stands for a failed start, a run over the time limit or a failed wait, so
    // callers check it before they look at the status.
    if (!child) return std::nullopt;
    const UniqueFd out = child->take_stdout();
    const UniqueFd err = child->take_stderr();
    Outcome outcome;
    if (!read_to_end(out.get(), err.get(), outcome.output, outcome.error_output)) {
        (void)child->kill(SIGKILL);
        (void)child->wait();
        return std::nullopt;
    }
    // The wait comes after both streams have ended: waiting first could hang on a child blocked by
    // a full pipe.
    auto status = child->wait();
    if (!status) return std::nullopt;
    outcome.status = *status;
    return outcome;
}

TEST(ExtractApplicationMode, UnpacksAPackageWithoutADisplay) {
    UserFolders folders;
    const fs::path archive = folders.root / "extracted.zip";
    zip::testing::write_bytes(archive, zip::testing::build_zip(fixture_entries()));
    const fs::path destination = folders.data / "Vantrel" / "applications" / "extracted";

    auto outcome = run_vantrel(folders, {"--extract-application", archive.string(), destination.string()});
    ASSERT_TRUE(outcome) << "vantrel did not end";
    EXPECT_TRUE(outcome->status.success()) << outcome->status.describe() << "\n" << outcome->error_output;
    EXPECT_EQ(outcome->output, "");
    EXPECT_EQ(outcome->error_output, "");
    for (const auto& [name, mode] : kPackageFiles) {
        EXPECT_EQ(test_support::read_file(destination / name), test_support::read_file(kFixture / name)) << name;
        struct stat st {};
        ASSERT_EQ(::stat((destination / name).c_str(), &st), 0) << name;
        // The left mask keeps the set-user-ID, set-group-ID and sticky bits, so a file that gained
        // one of them fails. The right one drops the file type: 0100755 becomes 0755.
        EXPECT_EQ(st.st_mode & 07777, mode & 0777) << name;
    }
}

// The cases share one set of folders and run in order, so the checks after the loop cover what any
// of them left behind.
TEST(ExtractApplicationMode, EachRefusalIsOneLineAndStatusOne) {
    UserFolders folders;
    const fs::path archive = folders.root / "extracted.zip";
    zip::testing::write_bytes(archive, zip::testing::build_zip(fixture_entries()));
    auto climbing = fixture_entries();
    // Placed second, behind bin/tool.sh, which gives it the zero-based index 1 that unsafe_path(1)
    // expects.
    climbing.insert(climbing.begin() + 1, TestEntry{.name = "../outside.txt", .contents = "x"});
    const fs::path climbing_archive = folders.root / "climbing.zip";
    zip::testing::write_bytes(climbing_archive, zip::testing::build_zip(climbing));
    // The byte 0xff occurs in no valid UTF-8, so the expected line has to carry the lossy
    // conversion of this path.
    const fs::path occupied = folders.root / std::string("occupied-\xff");
    fs::create_directories(occupied);
    test_support::write_file(occupied / ".keep", "");
    const fs::path destination = folders.root / "destination";
    const fs::path deep = folders.root / "w" / "e" / "p" / "destination";
    const fs::path fifo = folders.root / "archive.fifo";
    // Nothing ever opens the FIFO for writing. A plain blocking open for reading would wait until
    // read_to_end gives up, and the case would fail for want of an outcome.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path linked = folders.root / "linked";
    // The link's target does not exist, so anything unpacked through the link would show up as a
    // new "elsewhere".
    fs::create_directory_symlink(folders.root / "elsewhere", linked);
    // A user's folder beside the destinations whose name only looks like a staging folder's.
    const fs::path look_alike = folders.root / ".notes.extracting-2024ab";
    put_file(look_alike / "diary.txt", "dear diary");

    struct Case {
        const char* label;
        std::vector<std::string> args;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"an archive without a destination", {"--extract-application", archive.string()}, texts::requires_paths()},
        {"three paths",
         {"--extract-application", archive.string(), destination.string(), destination.string()},
         texts::requires_paths()},
        {"an entry that climbs out", {"--extract-application", climbing_archive.string(), destination.string()},
         texts::unsafe_path(1)},
        {"an entry that climbs out, below folders that were not there",
         {"--extract-application", climbing_archive.string(), deep.string()}, texts::unsafe_path(1)},
        {"a destination with a file in it, named in bytes that are not UTF-8",
         {"--extract-application", archive.string(), occupied.string()},
         texts::not_empty(text::from_utf8_lossy(occupied.native()))},
        {"an archive that is a FIFO, refused without waiting for a writer",
         {"--extract-application", fifo.string(), destination.string()},
         texts::could_not_read(fifo.string(), fifo.string() + ": not a regular file")},
        {"a destination that is a symbolic link", {"--extract-application", archive.string(), linked.string()},
         texts::destination_is_link(linked.string())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto outcome = run_vantrel(folders, c.args);
        ASSERT_TRUE(outcome) << "vantrel did not end";
        EXPECT_EQ(outcome->status.code, 1) << outcome->status.describe();
        EXPECT_EQ(outcome->output, "");
        // Comparing the whole stream, not searching in it, is what proves that nothing besides the
        // one line was written.
        EXPECT_EQ(outcome->error_output, texts::failed_line(c.reason));
    }
    // The refusals while unpacking left no destination behind, nor any folder made for it.
    EXPECT_FALSE(fs::exists(destination));
    // Removing only `deep` would not do: its parents w, e and p did not exist before the run
    // either.
    EXPECT_FALSE(fs::exists(folders.root / "w"));
    EXPECT_FALSE(fs::exists(folders.root / "elsewhere"));
    // "../outside.txt" resolved against `destination` lands here; resolved against `deep` it would
    // lie under "w", which is checked above.
    EXPECT_FALSE(fs::exists(folders.root / "outside.txt"));
    EXPECT_EQ(test_support::read_file(look_alike / "diary.txt"), "dear diary");
}

// A run killed while it unpacks (here by the file size limit: its first write past 1 MiB ends
// it with SIGXFSZ) leaves the destination it made empty; the next run into it, refused, removes
// it, and the folders the killed run made on the way to it.
TEST(ExtractApplicationMode, WhatAKilledRunMadeGoesWithTheNextRefusedRun) {
    UserFolders folders;
    auto big = fixture_entries();
    // 4 MiB of one letter deflates to a small archive but unpacks to 4194304 bytes, well past the
    // limit of 1048576.
    big.push_back({.name = "big.bin", .contents = std::string(4 << 20, 'z'), .method = 8});
    const fs::path big_archive = folders.root / "big.zip";
    zip::testing::write_bytes(big_archive, zip::testing::build_zip(big));
    auto climbing = fixture_entries();
    climbing.push_back({.name = "../outside.txt", .contents = "x"});
    const fs::path climbing_archive = folders.root / "climbing.zip";
    zip::testing::write_bytes(climbing_archive, zip::testing::build_zip(climbing));
    const fs::path applications = folders.data / "Vantrel" / "applications";
    const fs::path destination = applications / "extracted";

    // SIGXFSZ dumps core by default, which --core=0 prevents. As prlimit executes the program in
    // its own place, the signal reported is the one that ended vantrel.
    auto killed = run_vantrel(folders, {"--extract-application", big_archive.string(), destination.string()},
                              {"prlimit", "--fsize=1048576", "--core=0", "--"});
    ASSERT_TRUE(killed) << "vantrel did not end";
    ASSERT_EQ(killed->status.signal, SIGXFSZ) << killed->status.describe() << "\n" << killed->error_output;
    // This also requires the destination to exist, as is_empty throws for a missing path. Without
    // that leftover the second run would have nothing to clean up.
    ASSERT_TRUE(fs::is_empty(destination));

    auto refused = run_vantrel(folders, {"--extract-application", climbing_archive.string(), destination.string()});
    ASSERT_TRUE(refused) << "vantrel did not end";
    // The climbing entry was appended to the four fixture entries, so its index is 5 - 1 = 4.
    EXPECT_EQ(refused->error_output, texts::failed_line(texts::unsafe_path(climbing.size() - 1)));
    // "Vantrel" and "applications" were made by the killed run.
    EXPECT_TRUE(fs::is_empty(folders.data)) << "left: " << fs::recursive_directory_iterator(folders.data)->path();
}

TEST(ExtractApplicationMode, AnOptionWithAJoinedValueStartsTheDesktopApplication) {
    UserFolders folders;
    const fs::path destination = folders.root / "destination";
    // Without a display, the desktop application cannot start: that it tried is the proof.
    auto outcome = run_vantrel(folders, {"--extract-application=" + (folders.root / "a.zip").string(), destination.string()});
    ASSERT_TRUE(outcome) << "vantrel did not end";
    EXPECT_FALSE(outcome->status.success());
    // Status 1 is what a refused extraction gives, so another failing status, together with the
    // missing installer line, tells the two modes apart.
    EXPECT_NE(outcome->status.code, 1) << outcome->error_output;
    EXPECT_EQ(outcome->error_output.find("Vantrel installer operation failed"), std::string::npos)
        << outcome->error_output;
    EXPECT_FALSE(fs::exists(destination));
}

}  // namespace
}  // namespace vantrel::e2e
