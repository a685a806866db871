// The file commands through the command table, as the main window's page calls them: the
// order of their checks, their work on disk and their replies.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "packages/registry/application_package_registry.h"
#include "runtime/blocking.h"
#include "runtime/runtime.h"
#include "sdk/fs/commands.h"
#include "sdk/fs/folder_listing.h"
#include "sdk/page_call.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"

namespace vantrel::sdk::fs {
namespace {

using Json = nlohmann::ordered_json;  // replies keep the order their members were written in
using namespace std::string_literals;
namespace stdfs = std::filesystem;

using Reply = test_support::PageReply;

// Uses `lstat` so that a symbolic link is reported itself and not its target. The mask drops the
// file type and keeps the permission and special bits: 0100644 becomes 0644.
mode_t mode_of(const stdfs::path& path) {
    // Zeroed first, so a failed `lstat` returns mode 0 instead of stray memory.
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// The names in a folder that look like the write command's temporary files.
std::vector<std::string> temporary_files(const stdfs::path& folder) {
    std::vector<std::string> found;
    // Looks at this one folder and not below it, which is why tests that write into subfolders
    // check those separately.
    for (const auto& entry : stdfs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".vantrel-") && name.ends_with(".tmp")) found.push_back(name);
    }
    return found;
}

// Runs the commands on a real temporary folder that is the root of both applications, so relative
// paths in a request resolve beneath `root`. "app.none" differs only in lacking "fs:readWrite".
class FileCommands : public ::testing::Test {
protected:
    // `umask` returns the mask it replaces, which `old_umask` keeps for the destructor. The mask
    // belongs to the whole process and decides the modes expected below: 0777 becomes 0755 for
    // folders and 0666 becomes 0644 for files.
    FileCommands() : old_umask(::umask(022)) {
        rt::set_blocking_executor(runtime.blocking_executor());
        // This local hides the member `table`, which is the command table and not the registry's.
        packages::RegistryTable table;
        table.emplace("app.one", packages::RegisteredApplication{"One", root.path(), root.path(), {"fs:readWrite"}});
        table.emplace("app.none", packages::RegisteredApplication{"None", root.path(), root.path(), {}});
        EXPECT_TRUE(registry->replace(std::move(table)));
        services->manage(registry);
        // The same object is registered a second time under its interface, because a service is
        // found by the type it was registered as.
        services->manage(std::shared_ptr<packages::PermissionCheck>(registry));
    }
    ~FileCommands() override { ::umask(old_umask); }

    Reply call(std::string command, std::string_view arguments) {
        return test_support::call_from_main_page(table, {services, runtime.executor()}, std::move(command), arguments);
    }
    // The call for app.one with that request.
    Reply request(std::string command, std::string_view request_json) {
        // Splices the request in as raw text, so a test can send forms that a JSON builder would
        // not give it, such as an array in place of the object.
        return call(std::move(command), R"({"applicationId":"app.one","request":)" + std::string(request_json) + "}");
    }
    std::string refusal(std::string command, std::string_view request_json) {
        return request(std::move(command), request_json).refusal.value_or("<resolved>");
    }
    Json value(std::string command, std::string_view request_json) {
        auto reply = request(std::move(command), request_json);
        EXPECT_FALSE(reply.refusal) << *reply.refusal;
        return reply.value.value_or(Json());
    }
    static std::string path_request(const std::string& path) { return Json{{"path", path}}.dump(); }

    const mode_t old_umask;
    rt::Runtime runtime{1};
    const vantrel::testing::TempDir root{"sdk-fs"};
    const std::string root_text = root.path().string();
    std::shared_ptr<packages::ApplicationPackageRegistry> registry =
        std::make_shared<packages::ApplicationPackageRegistry>();
    std::shared_ptr<shell::ManagedServices> services = std::make_shared<shell::ManagedServices>();
    const dispatch::CommandTable table = *dispatch::CommandTable::create({commands()}, {});
};

constexpr const char* kPathCommands[] = {"application_fs_read_text", "application_fs_write_text",
                                         "application_fs_exists", "application_fs_read_dir"};

// Each call also carries a fault that a later check would catch, so the message tells which check
// ran first. The blank path sent for "app.none" is answered with the permission and not with the
// empty path.
TEST_F(FileCommands, ArgumentsComeFirstThenThePermissionThenThePath) {
    for (const std::string command : kPathCommands) {
        // Column 40 is the closing bracket: 38 characters come before the empty array, which takes
        // two more.
        EXPECT_EQ(call(command, R"({"applicationId":"app.none","request":[]})").refusal,
                  "invalid args `request` for command `" + command +
                      "`: invalid length 0, expected struct FileRequest with 2 elements at line 1 column 40");
        EXPECT_EQ(call(command, R"({"applicationId":"app.none"})").refusal,
                  "command " + command + " missing required key request");
        EXPECT_EQ(call(command, R"({"applicationId":"app.none","request":{"path":"  "}})").refusal,
                  "application app.none does not have permission fs:readWrite");
        EXPECT_EQ(call(command, R"({"applicationId":"app.unknown","request":{"path":"x"}})").refusal,
                  "application app.unknown does not have permission fs:readWrite");
        EXPECT_EQ(refusal(command, R"({"path":" \t"})"), "path cannot be empty");
    }
    // The write command is among the four, so this shows that its refused calls left no temporary
    // file in the root.
    EXPECT_TRUE(temporary_files(root.path()).empty());
}

TEST_F(FileCommands, ReadGivesTheTextUnchangedOrTheFailureWithThePath) {
    // The byte order mark and the CRLF are there to be kept: a reader that stripped the one or
    // converted the other would change the expected text.
    root.write("note.txt", "\xEF\xBB\xBFhello\r\n");
    root.write("bad.txt", "ok\xFF");
    stdfs::create_directory(root / "sub");
    EXPECT_EQ(value("application_fs_read_text", R"({"path":"note.txt"})"), Json("\xEF\xBB\xBFhello\r\n"));
    EXPECT_EQ(value("application_fs_read_text", path_request(root_text + "/note.txt")), Json("\xEF\xBB\xBFhello\r\n"));
    // The request may also be an array that gives the fields by position. One element is enough
    // here, since the path comes first.
    EXPECT_EQ(refusal("application_fs_read_text", R"(["bad.txt"])"),
              "could not read " + root_text + "/bad.txt: stream did not contain valid UTF-8");
    EXPECT_EQ(refusal("application_fs_read_text", R"({"path":"sub"})"),
              "could not read " + root_text + "/sub: Is a directory (os error 21)");
    EXPECT_EQ(refusal("application_fs_read_text", R"({"path":"missing.txt"})"),
              "could not read " + root_text + "/missing.txt: No such file or directory (os error 2)");
    // A NUL ends no path early: the file before it is not read.
    EXPECT_EQ(refusal("application_fs_read_text", R"({"path":"note.txt\u0000.png"})"),
              "could not read " + root_text + "/note.txt\0.png: file name contained an unexpected NUL byte"s);
}

TEST_F(FileCommands, WriteCreatesTheFoldersAndReplacesTheFileWhole) {
    EXPECT_EQ(value("application_fs_write_text", R"({"path":"a/b/c.txt","contents":"caf\u00e9"})"),
              (Json{{"written", true}}));
    EXPECT_EQ(test_support::read_file(root / "a/b/c.txt"), "caf\xC3\xA9");
    EXPECT_EQ(mode_of(root / "a"), 0755u);
    EXPECT_EQ(mode_of(root / "a/b"), 0755u);
    EXPECT_EQ(mode_of(root / "a/b/c.txt"), 0644u);

    // One byte replaces five, so any tail of the old text that was left behind would show.
    EXPECT_EQ(value("application_fs_write_text", R"({"path":"a/b/c.txt","contents":"x"})"), (Json{{"written", true}}));
    EXPECT_EQ(test_support::read_file(root / "a/b/c.txt"), "x");
    // Leaving `contents` out means an empty text in both request forms. The second request empties
    // a file that already exists.
    for (const char* request : {R"({"path":"empty.txt"})", R"(["a/b/c.txt"])"}) {
        EXPECT_EQ(value("application_fs_write_text", request), (Json{{"written", true}})) << request;
    }
    EXPECT_EQ(stdfs::file_size(root / "empty.txt"), 0u);
    EXPECT_EQ(stdfs::file_size(root / "a/b/c.txt"), 0u);
    EXPECT_TRUE(temporary_files(root.path()).empty());
    EXPECT_TRUE(temporary_files(root / "a/b").empty());
}

TEST_F(FileCommands, WriteKeepsTheModeOfAReplacedFileAndReplacesALinkItself) {
    // Mode 0440 gives even the owner no write access, so an ordinary user could not open this file
    // for writing in place. The new file has to take over that mode instead of the default 0644.
    const auto read_only = root.write("ro.txt", "old", stdfs::perms::owner_read | stdfs::perms::group_read);
    EXPECT_EQ(value("application_fs_write_text", R"({"path":"ro.txt","contents":"new"})"), (Json{{"written", true}}));
    EXPECT_EQ(test_support::read_file(read_only), "new");
    EXPECT_EQ(mode_of(read_only), 0440u);

    // The target gets mode 0600 so that the 0644 expected of `link.txt` proves that the mode was
    // not copied through the link.
    const auto target = root.write("target.txt", "target", stdfs::perms::owner_read | stdfs::perms::owner_write);
    stdfs::create_symlink(target, root / "link.txt");
    EXPECT_EQ(value("application_fs_write_text", R"({"path":"link.txt","contents":"through"})"),
              (Json{{"written", true}}));
    EXPECT_FALSE(stdfs::is_symlink(root / "link.txt"));
    EXPECT_EQ(test_support::read_file(root / "link.txt"), "through");
    EXPECT_EQ(mode_of(root / "link.txt"), 0644u);
    EXPECT_EQ(test_support::read_file(target), "target");
}

TEST_F(FileCommands, AFailedWriteLeavesTheDiskAsItWas) {
    stdfs::create_directories(root / "folder/inner");
    root.write("note.txt", "kept");
    // The refusal names the install step and not the writing of a temporary file, so the check of
    // the root further down matters: nothing may be left beside the folder.
    EXPECT_EQ(refusal("application_fs_write_text", R"({"path":"folder","contents":"x"})"),
              "could not install " + root_text + "/folder: Is a directory (os error 21)");
    EXPECT_TRUE(stdfs::is_directory(root / "folder/inner"));
    // The parent of the requested path is a regular file. Creating it as a folder must fail
    // without touching its contents.
    EXPECT_EQ(refusal("application_fs_write_text", R"({"path":"note.txt/x.txt"})"),
              "could not create " + root_text + "/note.txt: File exists (os error 17)");
    EXPECT_EQ(test_support::read_file(root / "note.txt"), "kept");
    EXPECT_EQ(refusal("application_fs_write_text", R"({"path":"/"})"), "file path has no parent directory");
    EXPECT_TRUE(temporary_files(root.path()).empty());

    // A folder that may not be written: the temporary file cannot be made beside the target.
    if (::geteuid() != 0) {
        // Read and execute access without write lets the path be looked up but no entry be added.
        // The superuser is not held by these bits, hence the condition above.
        stdfs::permissions(root / "folder", stdfs::perms::owner_read | stdfs::perms::owner_exec);
        const auto reply = refusal("application_fs_write_text", R"({"path":"folder/new.txt"})");
        // The middle of the temporary name is not known beforehand, so the message is checked from
        // both ends.
        EXPECT_TRUE(reply.starts_with("could not write " + root_text + "/folder/.vantrel-")) << reply;
        EXPECT_TRUE(reply.ends_with(".tmp: Permission denied (os error 13)")) << reply;
        // Restored before the last check, and so that the temporary folder's contents can be
        // removed at the end.
        stdfs::permissions(root / "folder", stdfs::perms::owner_all);
        EXPECT_TRUE(temporary_files(root / "folder").empty());
    }
}

TEST_F(FileCommands, ExistsFollowsLinksAndSaysNoToAnyFailure) {
    root.write("file.txt", "");
    stdfs::create_directory(root / "sub");
    stdfs::create_symlink(root / "missing", root / "dangling");
    stdfs::create_symlink(root / "sub", root / "to-sub");
    struct Case {
        std::string path;
        bool exists;
    };
    // "file.txt/x" leads through a regular file and the dangling link leads nowhere, and both
    // answer false instead of refusing. The name with a trailing zero byte must not be cut to
    // "file.txt", which exists.
    const std::vector<Case> cases = {
        {"file.txt", true},  {"sub", true},      {root_text, true},     {"to-sub", true},
        {"dangling", false}, {"missing", false}, {"file.txt/x", false}, {"file.txt\0"s, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(value("application_fs_exists", path_request(c.path)), Json(c.exists)) << c.path;
}

TEST_F(FileCommands, ReadDirListsEveryEntryByItsLowerCaseName) {
    stdfs::create_directories(root / "list/Sub");
    // Created out of order and in mixed case, so the expected order has to come from the command's
    // sorting.
    for (const char* name : {"c.txt", "B.txt", "a.txt", ".hidden", "\xCE\x9F\xCE\xA3", "\xCE\xBF\xCF\x83"})
        root.write(stdfs::path("list") / name, "");
    root.write(stdfs::path("list") / "bad\xFF.txt", "");
    stdfs::create_symlink(root / "list/Sub", root / "list/link");
    stdfs::create_directory(root / "empty");

    // The trailing slash must not be doubled in the entries' paths, which are expected as "/list/"
    // followed by the name.
    const Json listing = value("application_fs_read_dir", R"({"path":"list/"})");
    std::vector<std::string> names;
    for (const auto& entry : listing) names.push_back(entry["name"]);
    // Upper-case "ΟΣ" lowers to "ος", its sigma ending the word, which sorts before "οσ".
    const std::vector<std::string> sorted_names = {
        ".hidden", "a.txt", "B.txt", "bad\xEF\xBF\xBD.txt", "c.txt", "link", "Sub", "\xCE\x9F\xCE\xA3",
        "\xCE\xBF\xCF\x83"};
    EXPECT_EQ(names, sorted_names) << listing.dump();
    // Builds the path from the name as it is shown, so for the file with the invalid byte the
    // replacement character is expected in the path as well.
    const auto entry = [&](const std::string& name, bool is_file, bool is_directory) {
        const std::string path = root_text + "/list/" + name;
        return Json{{"name", name}, {"path", path}, {"isFile", is_file}, {"isDirectory", is_directory}};
    };
    EXPECT_EQ(listing[1], entry("a.txt", true, false));
    EXPECT_EQ(listing[3], entry("bad\xEF\xBF\xBD.txt", true, false));
    // The link points to a directory yet counts as neither kind: a listing reports the entry
    // itself, whereas the exists command follows links.
    EXPECT_EQ(listing[5], entry("link", false, false));
    EXPECT_EQ(listing[6], entry("Sub", false, true));

    EXPECT_EQ(value("application_fs_read_dir", R"({"path":"empty"})"), Json::array());
    EXPECT_EQ(refusal("application_fs_read_dir", R"({"path":"list/a.txt"})"),
              "could not read directory " + root_text + "/list/a.txt: Not a directory (os error 20)");
    EXPECT_EQ(refusal("application_fs_read_dir", R"({"path":"nothing"})"),
              "could not read directory " + root_text + "/nothing: No such file or directory (os error 2)");
}

TEST(DirectoryEntry, IsWrittenWithItsKeysInOrder) {
    const DirectoryEntry entry{.name = "a", .path = "/x/a", .is_file = true, .is_directory = false};
    // Compares the written text, in which the order of the keys can be seen.
    EXPECT_EQ(json::write(directory_entry_json(entry)),
              R"({"name":"a","path":"/x/a","isFile":true,"isDirectory":false})");
}

}  // namespace
}  // namespace vantrel::sdk::fs
