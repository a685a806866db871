// Opening a path with the desktop opener and in the code editor, with the fake opener in place
// of both, and the search for the editor's command.
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/scoped_env.h"
#include "sdk/fs/code_editor.h"
#include "sdk/fs/file_commands_fixture.h"
#include "support/event_wait.h"
#include "support/file_contents.h"

namespace vantrel::sdk::fs {
namespace {

using test_support::ScopedEnv;

// The fake opener records each target it is given, a line each, in `log`.
class OpenCommands : public FileCommands {
protected:
    [[nodiscard]] std::string logged() const {
        return stdfs::exists(log) ? test_support::read_file(log) : std::string("<nothing started>");
    }

    const vantrel::testing::TempDir programs{"sdk-fs-programs"};
    const stdfs::path log = programs / "opened.log";
    const ScopedEnv opener{"VANTREL_OPENER", VANTREL_FAKE_OPENER};
    const ScopedEnv opener_log{"FAKE_OPENER_LOG", log.string()};
    const ScopedEnv opener_exit{"FAKE_OPENER_EXIT", std::nullopt};
};

TEST_F(OpenCommands, OpenWaitsForTheOpenerAndReportsHowItFailed) {
    root.write("notes.txt", "");
    EXPECT_EQ(value("application_fs_open", R"({"path":"notes.txt"})"), (Json{{"opened", true}}));
    // The reply came after the opener had finished: its record is already there.
    EXPECT_EQ(logged(), root_text + "/notes.txt\n");

    {
        const ScopedEnv failing("FAKE_OPENER_EXIT", "3");
        EXPECT_EQ(refusal("application_fs_open", R"({"path":"notes.txt"})"),
                  "could not open " + root_text + "/notes.txt: Launcher \"" VANTREL_FAKE_OPENER "\" \"" + root_text +
                      "/notes.txt\" failed with 768");
    }
    {
        const ScopedEnv missing("VANTREL_OPENER", (programs / "no-such-opener").string());
        EXPECT_EQ(refusal("application_fs_open", R"({"path":"notes.txt"})"),
                  "could not open " + root_text + "/notes.txt: No such file or directory (os error 2)");
    }
}

TEST_F(OpenCommands, AMissingPathStartsNothing) {
    stdfs::create_symlink(root / "gone", root / "dangling");
    for (const char* command : {"application_fs_open", "application_fs_open_in_code"}) {
        for (const char* path : {"missing.txt", "dangling"}) {
            EXPECT_EQ(refusal(command, path_request(path)), "path does not exist: " + root_text + "/" + path)
                << command;
        }
    }
    EXPECT_EQ(logged(), "<nothing started>");
}

// The editor's command is found in a PATH folder here; where the editor is installed in its
// usual place, that one would win, so these tests do not apply.
class CodeEditorCommands : public OpenCommands {
protected:
    void SetUp() override {
        if (stdfs::exists(code_editor_location)) GTEST_SKIP() << "the code editor is installed";
    }
    const vantrel::testing::TempDir bin{"sdk-fs-bin"};
    const ScopedEnv path{"PATH", (programs / "nothing-here").string() + ":" + bin.path().string()};
};

TEST_F(CodeEditorCommands, OpenInCodeStartsTheEditorWithThePathAloneAndDoesNotWait) {
    const auto available = [&](const char* application) {
        return call("application_fs_code_available", Json{{"applicationId", application}}.dump());
    };
    EXPECT_EQ(available("app.none").refusal, "application app.none does not have permission fs:readWrite");
    root.write("project/main.js", "");
    EXPECT_EQ(available("app.one").value, Json(false));
    EXPECT_EQ(refusal("application_fs_open_in_code", R"({"path":"project"})"), "VS Code is not installed");

    // Found but not executable: the start fails.
    bin.write("code", "#!/bin/sh\n", stdfs::perms::owner_read | stdfs::perms::owner_write);
    EXPECT_EQ(available("app.one").value, Json(true));
    EXPECT_EQ(refusal("application_fs_open_in_code", R"({"path":"project"})"),
              "could not open " + root_text + "/project in VS Code: Permission denied (os error 13)");

    stdfs::remove(bin / "code");
    stdfs::create_symlink(VANTREL_FAKE_OPENER, bin / "code");
    EXPECT_EQ(value("application_fs_open_in_code", R"({"path":"project"})"), (Json{{"opened", true}}));
    EXPECT_TRUE(test_support::poll_until(test_support::kEventLimit,
                                         [&] { return logged() == root_text + "/project\n"; }))
        << logged();
}

// The search for the editor's command, over folders made here.
TEST(FindCodeCommand, TakesTheUsualPlaceFirstThenTheFirstPathFolderWithAFile) {
    const vantrel::testing::TempDir place{"sdk-fs-code"};
    const std::string usual = (place / "usual/code").string();
    const std::string a = (place / "a").string();
    const std::string b = (place / "b").string();
    place.write("usual/code", "");
    place.write("a/code/inside", "");  // a folder named "code" is not the command
    place.write("b/code", "");
    place.write("target", "");
    stdfs::create_directory(place / "c");
    stdfs::create_symlink(place / "target", place / "c/code");
    stdfs::create_directory(place / "d");
    stdfs::create_symlink(place / "missing", place / "d/code");
    const std::string c = (place / "c").string();
    const std::string d = (place / "d").string();
    const std::string none = (place / "none").string();

    struct Case {
        std::string fixed;
        std::optional<std::string> search_path;
        std::optional<std::string> found;
    };
    const std::vector<Case> cases = {
        {usual, std::nullopt, usual},
        {usual, b, usual},
        {a + "/code", b, b + "/code"},  // the fixed place holds a folder
        {none, std::nullopt, std::nullopt},
        {none, "", std::nullopt},
        {none, a + ":" + none + ":" + b + "/:" + c, b + "/code"},
        {none, d + ":" + c, c + "/code"},  // a link to a file counts, a dangling one does not
        {none, a + "::" + d, std::nullopt},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(find_code_command(k.fixed, k.search_path ? k.search_path->c_str() : nullptr), k.found)
            << k.fixed << " / " << k.search_path.value_or("<unset>");
    }
    // An empty entry stands for the working folder, and gives the bare name.
    const auto old_folder = stdfs::current_path();
    stdfs::current_path(place / "b");
    const auto bare = find_code_command(none, (a + "::" + d).c_str());
    stdfs::current_path(old_folder);
    EXPECT_EQ(bare, std::optional<std::string>("code"));
}

}  // namespace
}  // namespace vantrel::sdk::fs
