// Per-application storage through the command table: the order of its checks, the round trip,
// the file's form on disk, and a file that is always whole.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lib/temp_home.h"
#include "sdk/command_caller.h"
#include "sdk/storage/commands.h"
#include "base/json/node.h"
#include "sdk/storage/stored_value.h"
#include "support/event_wait.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"

namespace vantrel::sdk::storage {
namespace {

using test::Json;
using test::Reply;
namespace stdfs = std::filesystem;

void put(const stdfs::path& file, std::string_view text) { std::ofstream(file, std::ios::binary) << text; }

class StorageCommands : public ::testing::Test {
protected:
    Reply read(std::string_view application, std::string_view key) {
        return caller.call("application_storage_read", Json{{"applicationId", application}, {"key", key}}.dump());
    }
    Reply write(std::string_view application, std::string_view key, const Json& value) {
        return caller.call("application_storage_write",
                           Json{{"applicationId", application}, {"key", key}, {"value", value}}.dump());
    }
    [[nodiscard]] stdfs::path folder(std::string_view application = "app.one") const {
        return home.data() / "Vantrel" / "application-data" / application;
    }

    const test_support::TempHome home;
    const vantrel::testing::TempDir root{"sdk-storage"};
    test::CommandCaller caller{commands(), {
        {"app.one", packages::RegisteredApplication{"One", root.path(), root.path(), {"storage:readWrite"}}},
        {"app.none", packages::RegisteredApplication{"None", root.path(), root.path(), {"fs:readWrite"}}},
    }};
};

TEST_F(StorageCommands, ArgumentsComeFirstThenThePermissionThenTheKey) {
    struct Case {
        const char* command;
        const char* arguments;
        std::string refusal;
    };
    const std::vector<Case> cases = {
        {"application_storage_read", R"({"applicationId":"app.one"})",
         "command application_storage_read missing required key key"},
        {"application_storage_write", R"({"applicationId":"app.one","key":"k"})",
         "command application_storage_write missing required key value"},
        {"application_storage_read", R"({"applicationId":"app.one","key":5})",
         "invalid args `key` for command `application_storage_read`: invalid type: integer `5`, expected a string at line 1 column 34"},
        {"application_storage_read", R"({"applicationId":"app.none","key":"bad key"})",
         "application app.none does not have permission storage:readWrite"},
        {"application_storage_write", R"({"applicationId":"app.unknown","key":"","value":1})",
         "application app.unknown does not have permission storage:readWrite"},
    };
    for (const Case& c : cases) EXPECT_EQ(caller.call(c.command, c.arguments).refusal, c.refusal) << c.arguments;
    EXPECT_FALSE(stdfs::exists(home.data() / "Vantrel"));
}

TEST_F(StorageCommands, KeysAreOneToEightyLettersDigitsUnderscoresOrHyphens) {
    const std::string longest(80, 'k');
    for (const std::string& key : {longest, std::string("a"), std::string("Az09_-")}) {
        EXPECT_EQ(write("app.one", key, 1).value, (Json{{"written", true}})) << key;
        EXPECT_EQ(read("app.one", key).value, Json(1)) << key;
    }
    for (const std::string& key : {longest + "k", std::string(), std::string("a.b"), std::string("a b"),
                                   std::string("a/b"), std::string("..") , std::string("caf\xC3\xA9")}) {
        EXPECT_EQ(read("app.one", key).refusal, "invalid application storage key") << key;
        EXPECT_EQ(write("app.one", key, 1).refusal, "invalid application storage key") << key;
    }
}

TEST_F(StorageCommands, ValuesComeBackAndAreStoredInThePrettyForm) {
    // Reading a key never written gives null and makes the application's folder.
    EXPECT_EQ(read("app.one", "never").value, Json());
    EXPECT_TRUE(stdfs::is_directory(folder()));

    struct Case {
        Json value;
        std::string stored;
    };
    const std::vector<Case> cases = {
        {Json(), "null"},
        {Json("t\u00e9/\x01"), "\"t\u00e9/\\u0001\""},
        {Json::array(), "[]"},
        {Json::object(), "{}"},
        {Json::parse(R"({"b":{"z":1,"a":[true,null]},"a":2.5})"),
         "{\n  \"a\": 2.5,\n  \"b\": {\n    \"a\": [\n      true,\n      null\n    ],\n    \"z\": 1\n  }\n}"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(write("app.one", "item", c.value).value, (Json{{"written", true}})) << c.stored;
        EXPECT_EQ(test_support::read_file(folder() / "item.json"), c.stored);
        // Objects come back with their members sorted.
        EXPECT_EQ(read("app.one", "item").value->dump(), json::Value(c.value).dump()) << c.stored;
    }
    // Only the storage file is left: no temporary file.
    std::vector<std::string> names;
    for (const auto& entry : stdfs::directory_iterator(folder())) names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{"item.json"}));
}

TEST_F(StorageCommands, FilesThatCannotBeReadOrReplacedAreReported) {
    stdfs::create_directories(folder() / "folder.json");
    EXPECT_EQ(read("app.one", "folder").value, Json());
    EXPECT_EQ(write("app.one", "folder", 1).refusal, "could not install application storage: Is a directory (os error 21)");
    EXPECT_TRUE(stdfs::is_directory(folder() / "folder.json"));

    put(folder() / "edited.json", "{\"a\":");
    EXPECT_EQ(read("app.one", "edited").refusal,
              "invalid application storage JSON: EOF while parsing a value at line 1 column 5");
    EXPECT_EQ(write("app.one", "edited", "fixed").value, (Json{{"written", true}}));
    EXPECT_EQ(read("app.one", "edited").value, Json("fixed"));

    // A folder that takes no new file: the temporary file cannot be made, the old value stays.
    if (::geteuid() != 0) {
        stdfs::permissions(folder(), stdfs::perms::owner_read | stdfs::perms::owner_exec);
        EXPECT_EQ(write("app.one", "edited", "lost").refusal,
                  "could not write application storage: Permission denied (os error 13)");
        stdfs::permissions(folder(), stdfs::perms::owner_all);
        EXPECT_EQ(read("app.one", "edited").value, Json("fixed"));
    }

    // A file where the application's folder belongs.
    stdfs::remove_all(folder());
    put(folder(), "");
    EXPECT_EQ(read("app.one", "edited").refusal, "could not create application storage: File exists (os error 17)");
}

// The temporary file of a write is "<key>.<uuid v4>.tmp" beside the storage file; a write that
// fails leaves it there.
TEST_F(StorageCommands, AFailedWriteLeavesItsTemporaryFileNamedByTheKeyAndAUuid) {
    stdfs::create_directories(folder() / "folder.json");
    EXPECT_EQ(write("app.one", "folder", Json{{"kept", true}}).refusal,
              "could not install application storage: Is a directory (os error 21)");
    std::vector<std::string> left;
    for (const auto& entry : stdfs::directory_iterator(folder()))
        if (entry.path().filename() != "folder.json") left.push_back(entry.path().filename().string());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(std::regex_match(left[0], std::regex(R"(folder\.[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\.tmp)")))
        << left[0];
    EXPECT_EQ(test_support::read_file(folder() / left[0]), "{\n  \"kept\": true\n}");

    // A second failed write leaves a second one, of another UUID.
    EXPECT_FALSE(write("app.one", "folder", 2).value);
    std::size_t temporary = 0;
    for (const auto& entry : stdfs::directory_iterator(folder())) temporary += entry.path().extension() == ".tmp";
    EXPECT_EQ(temporary, 2u);
}

// A stored file is made as any new file is: 0666 less the process's file-creation mask.
TEST_F(StorageCommands, StoredFilesGet0666LessTheUmask) {
    const mode_t before = ::umask(027);
    EXPECT_EQ(write("app.one", "group", 1).value, (Json{{"written", true}}));
    ::umask(077);
    EXPECT_EQ(write("app.one", "owner", 1).value, (Json{{"written", true}}));
    ::umask(0);
    EXPECT_EQ(write("app.one", "everyone", 1).value, (Json{{"written", true}}));
    ::umask(before);
    const auto mode_of = [this](const char* key) {
        struct stat status {};
        EXPECT_EQ(::stat((folder() / (std::string(key) + ".json")).c_str(), &status), 0) << key;
        return status.st_mode & 07777;
    };
    EXPECT_EQ(mode_of("group"), 0640u);
    EXPECT_EQ(mode_of("owner"), 0600u);
    EXPECT_EQ(mode_of("everyone"), 0666u);
}

// The value is written from the call's text as the page sent it: members sorted at every level,
// of a name given twice the last, strings and numbers as the JSON writer writes them.
TEST_F(StorageCommands, TheStoredTextIsWrittenFromTheCallsOwnValue) {
    struct Case {
        const char* value;  // the call's text of the value
        const char* stored;
    };
    const Case cases[] = {
        {R"({"b":1,"a":2,"b":3})", "{\n  \"a\": 2,\n  \"b\": 3\n}"},
        {R"({"\u00e9":1,"z":2,"Z":3,"":4})", "{\n  \"\": 4,\n  \"Z\": 3,\n  \"z\": 2,\n  \"\u00e9\": 1\n}"},
        {R"([1.0,-0.5,1e300,-7,18446744073709551615,-9223372036854775808,0])",
         "[\n  1.0,\n  -0.5,\n  1e+300,\n  -7,\n  18446744073709551615,\n  -9223372036854775808,\n  0\n]"},
        {R"("a\"b\\c\/d\b\f\n\r\t\u0000\u001f\u007f")", "\"a\\\"b\\\\c/d\\b\\f\\n\\r\\t\\u0000\\u001f\x7f\""},
        {R"([[],{},[[]],{"a":{}}])", "[\n  [],\n  {},\n  [\n    []\n  ],\n  {\n    \"a\": {}\n  }\n]"},
    };
    for (const Case& c : cases) {
        const std::string call = std::string(R"({"applicationId":"app.one","key":"raw","value":)") + c.value + "}";
        ASSERT_EQ(caller.call("application_storage_write", call).value, (Json{{"written", true}})) << c.value;
        EXPECT_EQ(test_support::read_file(folder() / "raw.json"), c.stored) << c.value;
        // The same text as the generic value's pretty form.
        const auto node = json::parse(c.value);
        ASSERT_TRUE(node);
        EXPECT_EQ(stored_text(*node), stored_text(node->to_value())) << c.value;
    }
    // A value whose text is written in many pieces.
    Json records = Json::array();
    for (int i = 0; i < 20000; ++i)
        records.push_back({{"id", i}, {"title", "record \"" + std::to_string(i) + "\"\t\u00e9"}, {"done", i % 2 == 0}});
    ASSERT_EQ(write("app.one", "many", Json{{"records", records}, {"count", 20000}}).value, (Json{{"written", true}}));
    const std::string text = test_support::read_file(folder() / "many.json");
    EXPECT_GT(text.size(), 1024u * 1024u);
    EXPECT_EQ(text, stored_text(json::Value{{"records", records}, {"count", 20000}}));
}

// A large value comes to the command as the page's checked text, unread: its stored text is
// the one its tree gives, written straight from that text.
TEST(StoredText, OfAValueLeftUnreadIsTheTextOfItsTree) {
    // Nesting whose indentation outgrows twice the text, inside an object that is sorted after.
    const std::string deep = std::string(100, '[') + "1" + std::string(100, ']');
    std::vector<std::string> values = {
        R"({"b":1,"a":2,"b":3})",
        R"( { "\u00e9" : 1 , "z":2,"Z":3,"":4, "a\u0062":5, "ab\n":6, "\u0041":7 } )",
        R"([1.0,-0.5,1e300,1E2,-0,0.1,-7,18446744073709551615,-9223372036854775808,0])",
        R"("a\"b\\c\/d\b\f\n\r\t\u0000\u001f\u007f\u00E9\ud83d\ude00\u2028 plain é 😀")",
        R"([[],{},[[]],{"a":{}},{"y":{"b":[{"d":1,"c":2}],"a":null},"x":true}])",
        R"({"z":{"b":1,"a":{"d":[3,{"f":1,"e":2}],"c":"\u0000"}},"y":[false]})",
        "\"\"",
        R"("a string of some length whose escapes \" \\ \b \f \n \r \t are written alike, é 😀")",
        // Escapes and characters on either side of the bytes looked at together.
        R"("0123456789abcde\"0123456789abcdef\\0123456789abcdé\u00e9\n0123456789abcdef\/x\u0001")",
        R"({"a name of some length with \"quotes\" and é, last":1,"a name of some length with \"quotes\" and é":2})",
        deep,
        R"({"b":)" + deep + R"(,"a":[)" + deep + "]}",
    };
    // An escape written otherwise, or one written alike, wherever it stands in a long string.
    for (std::size_t at = 0; at < 34; ++at)
        for (const char* escape : {"\\u00e9", "\\/", "\\n", "\\\\u"})
            values.push_back("\"" + std::string(at, 'a') + escape + std::string(20, 'b') + "\"");
    for (const std::string& value : values) {
        const auto tree = json::parse(value);
        ASSERT_TRUE(tree) << value;
        const auto unread = json::parse(std::make_shared<const std::string>(value), json::ParseOptions{0, 0});
        ASSERT_TRUE(unread) << value;
        ASSERT_EQ(unread->kind(), json::Node::Kind::unread) << value;
        EXPECT_EQ(stored_text(*unread), stored_text(*tree)) << value;
        EXPECT_EQ(stored_text(*unread), stored_text(tree->to_value())) << value;
        std::string pieces;
        EXPECT_TRUE(write_stored_text(*unread, [&](std::string_view piece) {
            pieces.append(piece);
            return true;
        }));
        EXPECT_EQ(pieces, stored_text(*tree)) << value;
    }
}

// A writer killed at any moment, and a reader at any moment, find the old or the new file
// whole, never a part of one.
TEST(StoredValue, IsAlwaysTheOldOrTheNewWholeFile) {
    const vantrel::testing::TempDir folder{"sdk-storage-crash"};
    const stdfs::path file = folder / "item.json";
    const json::Value first = std::string(256 * 1024, 'a');
    const json::Value second = json::Value{{"items", std::vector<std::string>(8 * 1024, std::string(30, 'b'))}};
    const std::string first_text = stored_text(first);
    const std::string second_text = stored_text(second);
    ASSERT_TRUE(write_stored_value(file, first));

    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        for (bool turn = false;; turn = !turn)
            if (!write_stored_value(file, turn ? first : second)) ::_exit(1);
    }
    // Reads while the writer replaces the file, until it has done so a few times.
    std::vector<ino_t> versions;
    bool whole = true;
    const bool replaced = test_support::poll_until(test_support::kEventLimit, [&] {
        struct stat status {};
        if (::stat(file.c_str(), &status) == 0 && (versions.empty() || versions.back() != status.st_ino))
            versions.push_back(status.st_ino);
        const std::string text = test_support::read_file(file);
        whole = whole && (text == first_text || text == second_text);
        return versions.size() >= 6;
    });
    ::kill(writer, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the writer failed on its own";
    EXPECT_TRUE(replaced);
    EXPECT_TRUE(whole);
    const std::string left = test_support::read_file(file);
    EXPECT_TRUE(left == first_text || left == second_text) << left.size();
}

}  // namespace
}  // namespace vantrel::sdk::storage
