// A run killed in the middle of unpacking leaves no package that discovery accepts, and the
// destination free for the next run.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    const auto scan = scan_application_packages({root});
    EXPECT_TRUE(scan.discovery.applications.empty());
    EXPECT_TRUE(scan.discovery.diagnostics.empty());
    EXPECT_TRUE(stdfs::is_empty(destination));

    // The next run into the same destination succeeds, and its package is accepted.
    auto again = extract_application(archive, destination);
    ASSERT_TRUE(again) << again.error().message;
    const auto after = scan_application_packages({root});
    ASSERT_EQ(after.discovery.applications.size(), 1u);
    EXPECT_EQ(after.discovery.applications[0].id, "dev.example.app");
}

}  // namespace
}  // namespace vantrel::packages::extraction
