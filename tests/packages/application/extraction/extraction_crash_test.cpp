// A run killed in the middle of unpacking leaves no package that discovery accepts, and the
// destination free for the next run, which removes what the killed one made, whatever step of
// the run the kill came at. Two runs beside each other never fail each other.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/fs/unique_fd.h"
#include "packages/application/discovery/scan.h"
#include "packages/application/extraction/extract_application.h"
#include "packages/application/extraction/extraction_texts.h"
#include "packages/application/extraction/package_archive.h"
#include "packages/application/extraction/staging_folder.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"

namespace vantrel::packages::extraction {
namespace {

namespace stdfs = std::filesystem;
using testing::package_entries;

constexpr rlim_t file_size_limit = 1024 * 1024;

// Where a file outgrows the limit, the child stops itself so the test can look at it mid-way.
void stop_here(int) { ::raise(SIGSTOP); }

// The steps at which a child's run stops itself, each the first time it comes there.
std::vector<StagingStep> stop_steps;
void stop_at_step(StagingStep step) {
    static std::set<StagingStep> stopped;
    if (std::ranges::find(stop_steps, step) != stop_steps.end() && stopped.insert(step).second) ::raise(SIGSTOP);
}

// An extraction in a child that stops mid-way: either where its files outgrow file_size_limit,
// or at steps of its staging folder. The child is killed when the test is done with it, at the
// latest when the test ends, or let go on to its next stop or its end.
class StoppedRun {
public:
    StoppedRun(const stdfs::path& archive, const stdfs::path& destination, std::optional<StagingStep> step = {})
        : StoppedRun(archive, destination, step ? std::vector{*step} : std::vector<StagingStep>{}) {}
    StoppedRun(const stdfs::path& archive, const stdfs::path& destination, std::vector<StagingStep> steps) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ends[0]);
            if (!steps.empty()) {
                stop_steps = steps;
                staging_step_reached = stop_at_step;
            } else {
                const rlimit limit{file_size_limit, file_size_limit};
                ::setrlimit(RLIMIT_FSIZE, &limit);
                ::signal(SIGXFSZ, stop_here);
            }
            const auto done = extract_application(archive, destination);
            const std::string said = done ? "" : done.error().message;
            (void)!::write(ends[1], said.data(), said.size());
            ::_exit(done ? 0 : 1);
        }
        ::close(ends[1]);
        said_ = UniqueFd(ends[0]);
        int status = 0;
        if (pid_ > 0 && (::waitpid(pid_, &status, WUNTRACED) != pid_ || !WIFSTOPPED(status))) pid_ = -1;
    }
    ~StoppedRun() { (void)kill(); }
    StoppedRun(const StoppedRun&) = delete;
    StoppedRun& operator=(const StoppedRun&) = delete;

    // Whether the child stopped mid-way.
    [[nodiscard]] bool stopped() const { return pid_ > 0; }

    // Ends the stopped child with SIGKILL; false when it did not end so.
    bool kill() {
        if (pid_ <= 0) return false;
        const pid_t child = std::exchange(pid_, -1);
        int status = 0;
        return ::kill(child, SIGKILL) == 0 && ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) &&
               WTERMSIG(status) == SIGKILL;
    }

    // Lets the stopped child go on to its next stop; false when it ended instead.
    bool go_on() {
        int status = 0;
        if (pid_ <= 0 || ::kill(pid_, SIGCONT) != 0 || ::waitpid(pid_, &status, WUNTRACED) != pid_) return false;
        if (WIFSTOPPED(status)) return true;
        pid_ = -1;
        return false;
    }

    // Lets the stopped child run to its end: the text of its refusal, empty when it succeeded,
    // nothing when it did not end by itself.
    std::optional<std::string> resume() {
        if (pid_ <= 0) return std::nullopt;
        const pid_t child = std::exchange(pid_, -1);
        int status = 0;
        if (::kill(child, SIGCONT) != 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
            return std::nullopt;
        std::string said;
        char buffer[512];
        for (ssize_t n; (n = ::read(said_.get(), buffer, sizeof buffer)) > 0;) said.append(buffer, n);
        if (WEXITSTATUS(status) != 0 && said.empty()) said = "refused without a text";
        return said;
    }

private:
    pid_t pid_ = -1;
    UniqueFd said_;
};

// The staging folders of the destination "example" in `root`: the prefix and six letters.
std::vector<std::string> staging_folders(const stdfs::path& root) {
    const std::string prefix = ".example.extracting-";
    std::vector<std::string> found;
    for (const auto& entry : stdfs::directory_iterator(root)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(prefix) && name.size() == prefix.size() + 6) found.push_back(name);
    }
    return found;
}

bool manifest_written_below(const stdfs::path& folder) {
    for (const auto& entry : stdfs::recursive_directory_iterator(folder))
        if (entry.path().filename() == packages::texts::manifest_file_name && entry.is_regular_file()) return true;
    return false;
}

// The archives of these tests, in `dir`.
struct Archives {
    stdfs::path big;        // a package with a file big enough to stop a run mid-way, its manifest first
    stdfs::path climbing;   // a package with an entry that climbs out, refused while it unpacks
    std::size_t unsafe_entry = 0;
    stdfs::path good;
};

Archives write_archives(const stdfs::path& dir) {
    auto big = package_entries();
    big.push_back({.name = "big.bin", .contents = std::string(4 * file_size_limit, 'z'), .method = 8});
    auto climbing = package_entries();
    climbing.push_back({.name = "../evil.txt", .contents = "x"});
    return {.big = testing::write_archive(dir / "big.zip", big),
            .climbing = testing::write_archive(dir / "climbing.zip", climbing),
            .unsafe_entry = climbing.size() - 1,
            .good = testing::write_archive(dir / "good.zip", package_entries())};
}

TEST(ExtractionCrash, AKilledRunLeavesNothingThatDiscoveryAccepts) {
    vantrel::testing::TempDir dir("extraction-crash");
    const stdfs::path root = dir / "applications";
    const stdfs::path destination = root / "example";
    const auto archive = write_archives(dir.path()).big;

    StoppedRun child(archive, destination);
    ASSERT_TRUE(child.stopped()) << "the extraction did not stop at the file size limit";
    EXPECT_TRUE(manifest_written_below(root)) << "stopped before the manifest was unpacked";
    ASSERT_TRUE(child.kill());

    const auto scan = scan_application_packages({root});
    EXPECT_TRUE(scan.discovery.applications.empty());
    EXPECT_TRUE(scan.discovery.diagnostics.empty());
    EXPECT_TRUE(stdfs::is_empty(destination));

    ASSERT_EQ(staging_folders(root).size(), 1u) << "the killed run left no staging folder";

    // The next run into the same destination succeeds, its package is accepted, and the killed
    // run's staging folder is gone.
    auto again = extract_application(archive, destination);
    ASSERT_TRUE(again) << again.error().message;
    const auto after = scan_application_packages({root});
    ASSERT_EQ(after.discovery.applications.size(), 1u);
    EXPECT_EQ(after.discovery.applications[0].id, "dev.example.app");
    EXPECT_TRUE(staging_folders(root).empty());
}

// Everything below `root` by its path relative to it; a package (a folder with a manifest) is
// listed without what it holds.
std::set<std::string> tree(const stdfs::path& root) {
    std::set<std::string> found;
    for (auto entry = stdfs::recursive_directory_iterator(root); entry != stdfs::recursive_directory_iterator();
         ++entry) {
        found.insert(entry->path().lexically_relative(root).string());
        if (entry->is_directory() && stdfs::exists(entry->path() / packages::texts::manifest_file_name))
            entry.disable_recursion_pending();
    }
    return found;
}

// What a killed run made goes with the next run beside it, with a refused run into the same
// destination and with any run into the same folder: the destination and the parents it made,
// while they are empty. Folders that were there before the killed run stay, and so does a
// parent that has since been given a file.
TEST(ExtractionCrash, WhatAKilledRunMadeGoesWithTheNextRun) {
    struct Case {
        const char* label;
        std::vector<std::string> there_before;  // folders below the root, outermost first
        std::string destination;                // below the root
        std::string next_destination;           // below the root
        bool next_refused;
        std::set<std::string> left;          // below the root afterwards
        std::string given_after_kill = {};  // a file put below the root after the kill
    };
    const std::vector<Case> cases = {
        {"made by the killed run, the next run refused", {}, "example", "example", true, {}},
        {"made by the killed run, a run into another destination", {}, "example", "other", false, {"other"}},
        {"there before the killed run, the next run refused", {"example"}, "example", "example", true, {"example"}},
        {"parents made by the killed run, the next run refused", {}, "w/e/example", "w/e/example", true, {}},
        {"parents made by the killed run, a run beside it", {}, "w/e/example", "w/e/other", false,
         {"w", "w/e", "w/e/other"}},
        {"the outer parent there before", {"w"}, "w/e/example", "w/e/example", true, {"w"}},
        {"a parent given a file since", {}, "w/e/example", "w/e/example", true,
         {"w", "w/e", "w/e/notes.txt"}, "w/e/notes.txt"},
    };
    vantrel::testing::TempDir dir("extraction-killed-destination");
    const Archives archives = write_archives(dir.path());
    int count = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const stdfs::path root = dir / ("applications" + std::to_string(++count));
        stdfs::create_directories(root);
        for (const auto& folder : c.there_before) stdfs::create_directory(root / folder);
        const stdfs::path destination = root / c.destination;

        StoppedRun child(archives.big, destination);
        ASSERT_TRUE(child.stopped()) << "the extraction did not stop at the file size limit";
        ASSERT_TRUE(child.kill());
        ASSERT_TRUE(stdfs::is_empty(destination));
        ASSERT_EQ(staging_folders(destination.parent_path()).size(), 1u) << "the killed run left no staging folder";
        if (!c.given_after_kill.empty()) vantrel::test_support::write_file(root / c.given_after_kill, "mine");

        auto next = extract_application(c.next_refused ? archives.climbing : archives.good, root / c.next_destination);
        EXPECT_EQ(next.has_value(), !c.next_refused);
        EXPECT_EQ(tree(root), c.left);
    }
}

// Only what a run of ours marked as its own, and whose run has ended, is removed. Folders that
// only look like staging folders stay with all they hold, also when the run that comes upon
// them is refused: a user's hidden folder, names one letter longer or without the dot, a copy of
// a left staging folder (it carries the original's mark, but is another folder), a link to one.
// The staging folder of a run still going stays until that run has ended.
TEST(ExtractionCrash, OnlyTheStagingFoldersOfEndedRunsOfOursAreRemoved) {
    vantrel::testing::TempDir dir("extraction-live");
    const stdfs::path root = dir / "applications";
    stdfs::create_directories(root);
    const Archives archives = write_archives(dir.path());

    StoppedRun live(archives.big, root / "example");
    ASSERT_TRUE(live.stopped()) << "the extraction did not stop at the file size limit";
    StoppedRun ended(archives.big, root / "other");
    ASSERT_TRUE(ended.stopped()) << "the extraction did not stop at the file size limit";
    ASSERT_TRUE(ended.kill());
    std::string left_by_ended;
    for (const auto& entry : stdfs::directory_iterator(root))
        if (entry.path().filename().string().starts_with(".other.extracting-"))
            left_by_ended = entry.path().filename().string();
    ASSERT_FALSE(left_by_ended.empty());

    // The user's folders, below the root; the last is where a look-alike link points.
    const std::set<std::string> users = {".notes.extracting-2024ab", ".example.extracting-Ab12Cd7",
                                         "example.extracting-Ab12Cd", "../elsewhere"};
    for (const auto& name : users) {
        stdfs::create_directory(root / name);
        vantrel::test_support::write_file(root / name / "diary.txt", "dear diary");
    }
    stdfs::copy(root / left_by_ended, root / ".copy.extracting-Cp12Cp", stdfs::copy_options::recursive);
    stdfs::create_directory_symlink(dir / "elsewhere", root / ".link.extracting-Ln12Ln");
    const auto copied = tree(root / ".copy.extracting-Cp12Cp");
    const auto look_alikes_stay = [&] {
        for (const auto& name : users)
            EXPECT_EQ(vantrel::test_support::read_file(root / name / "diary.txt"), "dear diary") << name;
        EXPECT_EQ(tree(root / ".copy.extracting-Cp12Cp"), copied);
        EXPECT_TRUE(stdfs::is_symlink(root / ".link.extracting-Ln12Ln"));
    };

    // A refused run: the ended run's staging folder and destination go, nothing else.
    auto refused = extract_application(archives.climbing, root / "third");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, texts::unsafe_path(archives.unsafe_entry));
    look_alikes_stay();
    EXPECT_FALSE(stdfs::exists(root / left_by_ended));
    EXPECT_FALSE(stdfs::exists(root / "other"));
    EXPECT_EQ(staging_folders(root).size(), 1u) << "the live run's staging folder went";
    EXPECT_TRUE(stdfs::is_directory(root / "example"));

    // Once the live run has ended, the next run removes what it left.
    ASSERT_TRUE(live.kill());
    auto done = extract_application(archives.good, root / "second");
    ASSERT_TRUE(done) << done.error().message;
    look_alikes_stay();
    EXPECT_TRUE(staging_folders(root).empty());
    EXPECT_FALSE(stdfs::exists(root / "example"));
}

// A run killed at any step of its staging folder's life, whether it was refused or had put its
// package in place, leaves nothing that the next run beside it does not remove: of the folders
// it made only a package in place stays, with its parents.
TEST(ExtractionCrash, ARunKilledAtAnyStepLeavesNothingOnceTheNextRunHasRun) {
    using enum StagingStep;
    const std::vector<std::pair<StagingStep, const char*>> steps = {
        {starting, "starting"}, {made, "made"},     {marked, "marked"},
        {parents_placed, "parents placed"},         {ready, "ready"},
        {emptied, "emptied"},   {lifted, "lifted"}, {parent_removed, "a parent removed"},
        {unrecorded, "unrecorded"},                 {unmarked, "unmarked"},
        {removed, "removed"}};
    struct Case {
        std::pair<StagingStep, const char*> step;
        bool killed_run_refused;
        std::vector<std::string> there_before = {};  // folders below the root, outermost first
    };
    // The killed run unpacks into w/e/example; a refused run into w/e/example or, once the package
    // is in place, into w/e/other comes next.
    std::vector<Case> cases;
    for (const auto& step : steps) cases.push_back({step, true});
    for (const auto& step : steps)
        if (step.first >= emptied && step.first != lifted && step.first != parent_removed) cases.push_back({step, false});
    for (const auto& step : steps)
        if (step.first == made || step.first == lifted || step.first == unmarked) cases.push_back({step, true, {"w"}});

    vantrel::testing::TempDir dir("extraction-kill-points");
    const Archives archives = write_archives(dir.path());
    int count = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "killed at the step \"" << c.step.second << "\" of a "
                                          << (c.killed_run_refused ? "refused" : "good") << " run"
                                          << (c.there_before.empty() ? "" : ", w there before"));
        const stdfs::path root = dir / ("applications" + std::to_string(++count));
        stdfs::create_directories(root);
        for (const auto& folder : c.there_before) stdfs::create_directory(root / folder);

        StoppedRun killed(c.killed_run_refused ? archives.climbing : archives.good, root / "w/e/example", c.step.first);
        if (!killed.stopped()) {
            ADD_FAILURE() << "the run never came to that step";
            continue;
        }
        ASSERT_TRUE(killed.kill());

        const std::string next = c.killed_run_refused ? "w/e/example" : "w/e/other";
        EXPECT_FALSE(extract_application(archives.climbing, root / next));
        std::set<std::string> left(c.there_before.begin(), c.there_before.end());
        if (!c.killed_run_refused) left = {"w", "w/e", "w/e/example"};
        EXPECT_EQ(tree(root), left);
    }
}

// Two runs into sibling destinations under a parent that neither found there: the refused one
// goes to its end, removing what it made, while the good one has found that parent and not yet
// put its staging folder in it. The good run still succeeds, and only its package is left.
TEST(ExtractionCrash, ARefusedRunBesideNeverFailsAGoodOne) {
    vantrel::testing::TempDir dir("extraction-beside");
    const stdfs::path root = dir / "applications";
    stdfs::create_directories(root);
    const Archives archives = write_archives(dir.path());

    StoppedRun refused(archives.climbing, root / "n/refused", StagingStep::ready);
    ASSERT_TRUE(refused.stopped());
    ASSERT_TRUE(stdfs::is_directory(root / "n"));
    StoppedRun good(archives.good, root / "n/good", StagingStep::starting);
    ASSERT_TRUE(good.stopped());

    EXPECT_EQ(refused.resume(), texts::unsafe_path(archives.unsafe_entry));
    EXPECT_EQ(good.resume(), std::optional<std::string>(""));
    EXPECT_EQ(tree(root), (std::set<std::string>{"n", "n/good"}));
    const auto scan = scan_application_packages({root / "n"});
    ASSERT_EQ(scan.discovery.applications.size(), 1u);
}

ino_t inode_of(const stdfs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Makes the folder `path` such that the file system gives it one of `numbers`: the numbers of
// folders that are gone. Folders that get another number are parked in `parking` (on the same
// file system), so that the next one gets the next free number. False when none came.
bool make_folder_numbered(const stdfs::path& path, const std::set<ino_t>& numbers, const stdfs::path& parking) {
    stdfs::create_directories(parking);
    for (int tries = 0; tries < 20000; ++tries) {
        if (::mkdir(path.c_str(), 0755) != 0) return false;
        if (numbers.contains(inode_of(path))) return true;
        if (::rename(path.c_str(), (parking / std::to_string(tries)).c_str()) != 0) return false;
    }
    return false;
}

// A killed run's records outlive the folders they name: a refused run removes its destination and
// parents before its records, and a good run's package replaces the destination it made. A folder
// that the user makes afterwards may get the number of such a folder (ext4 hands a freed number
// out again at once). The next run, refused or good, never takes the user's folder for the killed
// run's: it stays, empty as it is.
TEST(ExtractionCrash, AFolderMadeWhereAKilledRunsFolderWasStays) {
    using enum StagingStep;
    struct Case {
        const char* label;
        bool killed_run_refused;
        StagingStep killed_at;       // after the folders below went
        std::string users_folder;    // made after the kill, below the root
        std::string next_destination;
        bool next_refused;
        std::set<std::string> left;  // below the root afterwards
    };
    const std::vector<Case> cases = {
        {"a refused run's parent, the next run refused on the way through it", true, parent_removed, "w/e", "w/e/example",
         true, {"w", "w/e"}},
        {"a refused run's parent, a good run elsewhere", true, parent_removed, "w/e", "other", false,
         {"w", "w/e", "other"}},
        {"a good run's replaced destination, the next run refused beside it", false, emptied, "w/e/notes", "w/e/other",
         true, {"w", "w/e", "w/e/example", "w/e/notes"}},
        {"a good run's replaced destination, a good run beside it", false, emptied, "w/e/notes", "w/e/other", false,
         {"w", "w/e", "w/e/example", "w/e/notes", "w/e/other"}},
    };
    vantrel::testing::TempDir dir("extraction-numbers");
    const Archives archives = write_archives(dir.path());
    int count = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const stdfs::path root = dir / ("applications" + std::to_string(++count));
        stdfs::create_directories(root);

        StoppedRun killed(c.killed_run_refused ? archives.climbing : archives.good, root / "w/e/example",
                          std::vector{ready, c.killed_at});
        ASSERT_TRUE(killed.stopped());
        // The numbers of the folders the run made, while they are all there.
        std::set<ino_t> made;
        for (const char* folder : {"w", "w/e", "w/e/example"}) made.insert(inode_of(root / folder));
        ASSERT_TRUE(killed.go_on()) << "the run never came to the step";
        ASSERT_TRUE(killed.kill());
        ASSERT_FALSE(stdfs::exists(root / c.users_folder)) << "the killed run's folder is still there";
        if (!make_folder_numbered(root / c.users_folder, made, dir / ("parked" + std::to_string(count))))
            GTEST_SKIP() << "this file system did not give a gone folder's number to a new one";

        auto next = extract_application(c.next_refused ? archives.climbing : archives.good, root / c.next_destination);
        EXPECT_EQ(next.has_value(), !c.next_refused);
        EXPECT_EQ(tree(root), c.left);
    }
}

}  // namespace
}  // namespace vantrel::packages::extraction
