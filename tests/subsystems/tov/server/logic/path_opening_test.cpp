// Opening a path with the desktop opener: the folder that holds a file, a folder itself, the
// path as one argument that never reads as an option, and how a failing opener is reported.
#include <unistd.h>

#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "runtime/spawn/opener.h"
#include "subsystems/tov/server/logic/path_opening.h"
#include "subsystems/tov/server/local_files_support.h"
#include "support/temp_dir.h"

namespace vantrel::tov {
namespace {

using namespace vantrel::tov::testing;
using ::testing::ElementsAre;
using ::testing::StartsWith;

// Sends paths to open_path and reads from the fake opener's log which targets it was started with.
// The log keeps one line per run in order, so a test can make several calls and compare them all
// at the end. The failure test changes the opener's environment for one block at a time and
// compares the error text instead.
class PathOpening : public ::testing::Test {
protected:
    // A skip during SetUp keeps the test body from running, so the tests can rely on
    // FakeOpener::program() having a value.
    void SetUp() override { SKIP_WITHOUT_FAKE_OPENER(); }
    IfsPost post(const std::string& path) { return {.kind = "file", .path = path}; }

    // Declared before opener_, whose log path is built from it.
    vantrel::testing::TempDir temp_{"tov-files"};
    FakeOpener opener_{temp_ / "opened.log"};
};

TEST_F(PathOpening, OpensTheFolderThatHoldsAFile) {
    fs::create_directory(temp_ / "my docs");
    write_file(temp_ / "my docs" / "file.txt", "x");
    ASSERT_TRUE(open_path(post(temp_.path().string() + "/my%20docs/file.txt?line=3")));
    EXPECT_THAT(opener_.targets(), ElementsAre((temp_ / "my docs").string()));
}

TEST_F(PathOpening, OpensAFolderOrAnythingElseItself) {
    fs::create_directory(temp_ / "folder");
    fs::create_directory_symlink(temp_ / "folder", temp_ / "link");
    ASSERT_TRUE(open_path(post((temp_ / "folder").string())));
    // The link's own path is handed over, not that of the folder it leads to.
    ASSERT_TRUE(open_path(post((temp_ / "link").string())));
    // A missing path is passed on as it is; reporting it is left to the opener.
    ASSERT_TRUE(open_path(post((temp_ / "not yet there").string())));
    EXPECT_THAT(opener_.targets(), ElementsAre((temp_ / "folder").string(), (temp_ / "link").string(),
                                               (temp_ / "not yet there").string()));
}

TEST_F(PathOpening, HandsARelativePathOverAsAnAbsoluteOne) {
    write_file(temp_ / "-rf", "x");
    fs::create_directory(temp_ / "--help");
    const fs::path previous = fs::current_path();
    // The working directory belongs to the whole process. It is set back before the assertions,
    // since one that failed earlier would leave later tests inside a deleted folder.
    fs::current_path(temp_.path());
    const auto file = open_path(post("-rf"));
    const auto folder = open_path(post("--help"));
    const auto the_file = open_with_opener("-rf");
    fs::current_path(previous);

    ASSERT_TRUE(file) << file.error().message;
    ASSERT_TRUE(folder) << folder.error().message;
    ASSERT_TRUE(the_file) << the_file.error().message;
    // "-rf" is a file, so open_path gives the folder holding it, here the working directory, while
    // "--help" is a folder and is given itself. open_with_opener names the file. All three targets
    // start with a slash, so none can be taken for an option.
    EXPECT_THAT(opener_.targets(), ElementsAre(temp_.path().string(), (temp_ / "--help").string(),
                                               (temp_ / "-rf").string()));
}

TEST_F(PathOpening, ReportsAFailingOpenerWithItsCommandAndStatus) {
    fs::create_directory(temp_ / "folder");
    {
        test_support::ScopedEnv failing("FAKE_OPENER_EXIT", "3");
        const auto opened = open_path(post((temp_ / "folder").string()));
        ASSERT_FALSE(opened);
        EXPECT_EQ(opened.error().message, "Launcher \"" + *FakeOpener::program() + "\" \"" +
                                              (temp_ / "folder").string() + "\" failed: exit status: 3");
    }
    {
        test_support::ScopedEnv missing("VANTREL_OPENER", (temp_ / "no-such-opener").string());
        const auto opened = open_path(post((temp_ / "folder").string()));
        ASSERT_FALSE(opened);
        // Here the opener could not be started at all, so there is no exit status and the message
        // is the system's text alone.
        EXPECT_EQ(opened.error().message, "No such file or directory (os error 2)");
    }
}

}  // namespace
}  // namespace vantrel::tov
