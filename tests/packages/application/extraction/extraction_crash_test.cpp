// A run killed in the middle of unpacking leaves no package that discovery accepts, and the
// destination free for the next run, which removes what the killed one made.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "packages/application/discovery/scan.h"
#include "packages/application/extraction/extract_application.h"
#include "packages/application/extraction/package_archive.h"
#include "support/temp_dir.h"

namespace vantrel::packages::extraction {
namespace {

namespace stdfs = std::filesystem;
using testing::package_entries;

constexpr rlim_t file_size_limit = 1024 * 1024;

// Where a file outgrows the limit, the child stops itself so the test can look at it mid-way.
void stop_here(int) { ::raise(SIGSTOP); }

// Runs the extraction in a child whose files may not grow beyond file_size_limit: the first
// write past it stops the child. Returns its pid once it has stopped.
pid_t extraction_stopped_mid_way(const stdfs::path& archive, const stdfs::path& destination) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const rlimit limit{file_size_limit, file_size_limit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, stop_here);
        (void)extract_application(archive, destination);
        ::_exit(0);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, WUNTRACED) != pid || !WIFSTOPPED(status)) return -1;
    return pid;
}

// The staging folders of the destination "example" in `root`.
std::vector<std::string> staging_folders(const stdfs::path& root) {
    std::vector<std::string> found;
    for (const auto& entry : stdfs::directory_iterator(root))
        if (entry.path().filename().string().starts_with(".example.extracting-"))
            found.push_back(entry.path().filename().string());
    return found;
}

// Ends the stopped extraction `child` with SIGKILL; false when it did not end so.
bool killed(pid_t child) {
    int status = 0;
    return ::kill(child, SIGKILL) == 0 && ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) &&
           WTERMSIG(status) == SIGKILL;
}

bool manifest_written_below(const stdfs::path& folder) {
    for (const auto& entry : stdfs::recursive_directory_iterator(folder))
        if (entry.path().filename() == packages::texts::manifest_file_name && entry.is_regular_file()) return true;
    return false;
}

TEST(ExtractionCrash, AKilledRunLeavesNothingThatDiscoveryAccepts) {
    vantrel::testing::TempDir dir("extraction-crash");
    const stdfs::path root = dir / "applications";
    const stdfs::path destination = root / "example";
    auto entries = package_entries();  // the manifest comes first
    entries.push_back({.name = "big.bin", .contents = std::string(4 * file_size_limit, 'z'), .method = 8});
    const auto archive = testing::write_archive(dir / "package.zip", entries);

    const pid_t child = extraction_stopped_mid_way(archive, destination);
    ASSERT_GT(child, 0) << "the extraction did not stop at the file size limit";
    EXPECT_TRUE(manifest_written_below(root)) << "stopped before the manifest was unpacked";
    ASSERT_TRUE(killed(child));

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

// The destination that a killed run made goes with the next run beside it: with a refused run
// into the same destination, and with any run into the same folder. An empty destination that
// was there before the killed run stays, its leftover staging folder beside it or not.
TEST(ExtractionCrash, TheDestinationAKilledRunMadeGoesWithTheNextRun) {
    struct Case {
        const char* label;
        bool there_before;
        const char* next_destination;
        bool next_refused;
        std::set<std::string> left;  // in the folder of destinations afterwards
    };
    const std::vector<Case> cases = {
        {"made by the killed run, the next run refused", false, "example", true, {}},
        {"made by the killed run, a run into another destination", false, "other", false, {"other"}},
        {"there before the killed run, the next run refused", true, "example", true, {"example"}},
    };
    vantrel::testing::TempDir dir("extraction-killed-destination");
    auto big = package_entries();
    big.push_back({.name = "big.bin", .contents = std::string(4 * file_size_limit, 'z'), .method = 8});
    const auto big_archive = testing::write_archive(dir / "big.zip", big);
    auto climbing = package_entries();
    climbing.push_back({.name = "../evil.txt", .contents = "x"});
    const auto climbing_archive = testing::write_archive(dir / "climbing.zip", climbing);
    const auto good_archive = testing::write_archive(dir / "good.zip", package_entries());
    int count = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const stdfs::path root = dir / ("applications" + std::to_string(++count));
        const stdfs::path destination = root / "example";
        if (c.there_before) stdfs::create_directories(destination);

        const pid_t child = extraction_stopped_mid_way(big_archive, destination);
        ASSERT_GT(child, 0) << "the extraction did not stop at the file size limit";
        ASSERT_TRUE(killed(child));
        ASSERT_TRUE(stdfs::is_empty(destination));
        ASSERT_EQ(staging_folders(root).size(), 1u) << "the killed run left no staging folder";

        auto next = extract_application(c.next_refused ? climbing_archive : good_archive, root / c.next_destination);
        EXPECT_EQ(next.has_value(), !c.next_refused);
        std::set<std::string> left;
        for (const auto& entry : stdfs::directory_iterator(root)) left.insert(entry.path().filename().string());
        EXPECT_EQ(left, c.left);
        if (c.there_before) {
            EXPECT_TRUE(stdfs::is_empty(destination));
        }
    }
}

// A staging folder whose run still holds it is no leftover: another run leaves it alone. One
// that no run holds any more goes, whichever destination it was for; names that only look
// like one stay.
TEST(ExtractionCrash, OnlyTheStagingFoldersOfEndedRunsAreRemoved) {
    vantrel::testing::TempDir dir("extraction-live");
    const stdfs::path root = dir / "applications";
    const stdfs::path live = root / ".example.extracting-Ab12Cd";
    const stdfs::path abandoned = root / ".other.extracting-Xy34Zw";
    const stdfs::path longer = root / ".example.extracting-Ab12Cd7";
    const stdfs::path visible = root / "example.extracting-Ab12Cd";
    for (const auto& folder : {live, abandoned, longer, visible}) stdfs::create_directories(folder / "package");
    const int held = ::open(live.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    const auto archive = testing::write_archive(dir / "package.zip", package_entries());
    auto done = extract_application(archive, root / "example");
    ASSERT_TRUE(done) << done.error().message;
    EXPECT_TRUE(stdfs::exists(live / "package"));
    EXPECT_FALSE(stdfs::exists(abandoned));
    EXPECT_TRUE(stdfs::exists(longer / "package"));
    EXPECT_TRUE(stdfs::exists(visible / "package"));

    // Once its run has ended, the next run removes it.
    ::close(held);
    done = extract_application(archive, root / "second");
    ASSERT_TRUE(done) << done.error().message;
    EXPECT_FALSE(stdfs::exists(live));
    EXPECT_TRUE(stdfs::exists(longer));
    EXPECT_TRUE(stdfs::exists(visible));
}

}  // namespace
}  // namespace vantrel::packages::extraction
