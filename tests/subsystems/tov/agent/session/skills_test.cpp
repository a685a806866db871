// The bundled skills: which archives count, how they unpack into the agent home, that a run
// replaces what the previous one left, and that hostile archives never reach outside.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/zip/zip_builder.h"
#include "subsystems/tov/agent/session/agent_home_support.h"
#include "subsystems/tov/agent/session/skills.h"

namespace vantrel::tov {
namespace {

namespace stdfs = std::filesystem;
using testing::AgentHomeTest;
using testing::mode_of;
using zip::testing::build_zip;
using zip::testing::TestEntry;

// Builds small zip archives in a bundled folder, unpacks them all into the session's agent home
// and compares the folders and files that result. bundle() adds one archive and unpack() runs over
// every archive bundled so far, so a test that needs a fresh bundle removes bundled_ first. A
// failing archive fails the whole run, and the tests then check both the message and what is left
// on disk. The rules for archive names are also tested alone, without any files.
class Skills : public AgentHomeTest {
protected:
    // Both paths are computed while the fixture is constructed, so the base class must have set
    // templates_ and home_ in its constructor; SetUp() would be too late.
    const stdfs::path bundled_ = templates_ / "skills";
    const stdfs::path skills_ = home_ / "skills";

    void bundle(const std::string& archive_name, const std::vector<TestEntry>& entries) const {
        stdfs::create_directories(bundled_);
        zip::testing::write_bytes(bundled_ / archive_name, build_zip(entries));
    }
    ErrorOr<void> unpack() const { return unpack_bundled_skills(bundled_, session_); }

    // Every path below the folder, relative to it, folders with a trailing "/".
    static std::set<std::string> tree(const stdfs::path& folder) {
        std::set<std::string> found;
        // The iterator throws when the folder is missing, so an expected empty set also demands
        // that the folder exists. Its order is unspecified, which the sorted set hides.
        for (const auto& entry : stdfs::recursive_directory_iterator(folder))
            found.insert(stdfs::relative(entry.path(), folder).string() + (entry.is_directory() ? "/" : ""));
        return found;
    }
};

TEST(SkillArchiveNames, OnlyZipFilesWithAFolderNameAsStemAreSkills) {
    struct Case {
        const char* name;
        std::optional<std::string> stem;
        bool folder_name;
    };
    // Only the last ".zip" is cut off, in lower case: "a.b.zip" gives "a.b" and "..zip" gives ".".
    // A stem that is blank, even with the wide space U+3000, or not UTF-8 gives none. "." and ".."
    // are stems but no folder names, since they would mean the skills folder itself and its
    // parent; "..." is an ordinary name.
    const Case cases[] = {
        {"review.zip", "review", true},
        {"a.b.zip", "a.b", true},
        {" padded .zip", " padded ", true},
        {"review.ZIP", {}, false},
        {"review.zip.bak", {}, false},
        {"review", {}, false},
        {".zip", {}, false},
        {" .zip", {}, false},
        {"\t\u3000.zip", {}, false},
        {"bad\xFF.zip", {}, false},
        {"..zip", ".", false},
        {"...zip", "..", false},
        {"....zip", "...", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto stem = skill_archive_stem(c.name);
        EXPECT_EQ(stem, c.stem);
        if (stem) {
            EXPECT_EQ(is_skill_folder_name(*stem), c.folder_name);
        }
    }
    // No file name can contain a slash, so this rule is out of reach for the table and is checked
    // directly.
    EXPECT_FALSE(is_skill_folder_name("a/b"));
}

TEST_F(Skills, ArchivesWithAndWithoutATopFolderUnpackAlike) {
    // The leading "review/" matches the archive's stem and is dropped, so the files land in
    // skills/review and not in skills/review/review. The upper 16 bits of the external attributes
    // carry the Unix mode, here a regular file with 0755.
    bundle("review.zip", {{.name = "review/"},
                          {.name = "review/SKILL.md", .contents = "# Review", .method = 8},
                          {.name = "review/scripts/run.sh", .contents = "#!/bin/sh", .external_attributes = 0100755u << 16}});
    bundle("plain.zip", {{.name = "SKILL.md", .contents = "# Plain"}, {.name = "scripts/run.sh", .contents = "#!/bin/sh"}});
    // A ".." is accepted as long as the path stays inside the skill folder: "x/../SKILL.md"
    // resolves to "SKILL.md".
    bundle("a.b.zip", {{.name = "x/../SKILL.md", .contents = "# a.b"}});
    ASSERT_TRUE(unpack());

    const std::set<std::string> layout{"SKILL.md", "scripts/", "scripts/run.sh"};
    EXPECT_EQ(tree(skills_ / "review"), layout);
    EXPECT_EQ(tree(skills_ / "plain"), layout);
    EXPECT_EQ(test_support::read_file(skills_ / "review" / "SKILL.md"), "# Review");
    EXPECT_EQ(test_support::read_file(skills_ / "a.b" / "SKILL.md"), "# a.b");
    // The archive's modes are not applied.
    EXPECT_EQ(mode_of(skills_ / "review" / "scripts" / "run.sh"), 0644u);
}

TEST_F(Skills, OtherNamesInTheBundleAreSkipped) {
    for (const char* name : {"upper.ZIP", ".zip", " .zip", "..zip", "...zip", "notes.txt"})
        bundle(name, {{.name = "SKILL.md", .contents = "x"}});
    ASSERT_TRUE(unpack());
    // The names are passed over without an error, and the skills folder is still created because a
    // bundled folder exists.
    EXPECT_EQ(tree(home_), (std::set<std::string>{"skills/"}));
}

TEST_F(Skills, EachRunReplacesTheSkillFolderAndLeavesOthers) {
    bundle("review.zip", {{.name = "SKILL.md", .contents = "v2"}});
    write_home_file("skills/review/old.md", "from an earlier version");
    write_home_file("skills/mine/SKILL.md", "the user's own skill");
    ASSERT_TRUE(unpack());
    EXPECT_EQ(tree(skills_ / "review"), (std::set<std::string>{"SKILL.md"}));
    EXPECT_EQ(test_support::read_file(skills_ / "mine" / "SKILL.md"), "the user's own skill");

    // The second run meets its own output, and comparing the whole home shows that it leaves no
    // extra files behind.
    const auto before = tree(home_);
    ASSERT_TRUE(unpack());
    EXPECT_EQ(tree(home_), before);
    EXPECT_EQ(test_support::read_file(skills_ / "review" / "SKILL.md"), "v2");
}

TEST_F(Skills, APlainFileOrALinkInPlaceOfTheSkillFolderIsRemoved) {
    bundle("review.zip", {{.name = "SKILL.md", .contents = "v2"}});
    bundle("linked.zip", {{.name = "SKILL.md", .contents = "linked"}});
    write_home_file("skills/review", "a file in the way");
    const stdfs::path elsewhere = temp_ / "elsewhere";
    stdfs::create_directories(elsewhere);
    test_support::write_file(elsewhere / "keep.txt", "kept");
    // The link itself must go, not what it points to. Following it while removing would delete
    // keep.txt, and leaving it in place would put SKILL.md into the outside folder.
    stdfs::create_directory_symlink(elsewhere, skills_ / "linked");

    ASSERT_TRUE(unpack());
    EXPECT_EQ(test_support::read_file(skills_ / "review" / "SKILL.md"), "v2");
    EXPECT_FALSE(stdfs::is_symlink(skills_ / "linked"));
    EXPECT_EQ(test_support::read_file(skills_ / "linked" / "SKILL.md"), "linked");
    EXPECT_EQ(test_support::read_file(elsewhere / "keep.txt"), "kept");
    EXPECT_FALSE(stdfs::exists(elsewhere / "SKILL.md"));
}

TEST_F(Skills, EntriesLeavingTheSkillFolderFailTheRunBeforeAnythingIsWritten) {
    for (const char* hostile : {"../x", "/x", "a/../../x", "review/../../x"}) {
        SCOPED_TRACE(hostile);
        stdfs::remove_all(bundled_);
        stdfs::remove_all(home_);
        // The valid entry comes first on purpose: had the paths been checked one by one while
        // writing, SKILL.md would already be there. "a/../../x" goes one level down and two up, so
        // it ends outside although it starts inside.
        bundle("review.zip", {{.name = "SKILL.md", .contents = "first"}, {.name = hostile, .contents = "escaped"}});
        const auto unpacked = unpack();
        ASSERT_FALSE(unpacked);
        EXPECT_EQ(unpacked.error().message,
                  "skill archive " + (bundled_ / "review.zip").string() + " contains an invalid entry path");
        EXPECT_EQ(tree(skills_ / "review"), std::set<std::string>{});
        // The skill folder is already prepared when the paths are checked, so it remains, empty.
        // Listing from above the session folder would also show an "x" that landed beside it.
        EXPECT_EQ(tree(temp_ / "ai"), (std::set<std::string>{"example.com/", "example.com/.codex/",
                                                              "example.com/.codex/skills/",
                                                              "example.com/.codex/skills/review/"}));
    }
}

TEST_F(Skills, LinksAndOversizedEntriesAreRefused) {
    // The mode 0120777 marks a symbolic link, whose contents are the path it points to.
    bundle("linky.zip", {{.name = "SKILL.md", .contents = "/etc/passwd", .external_attributes = 0120777u << 16}});
    const auto link = unpack();
    ASSERT_FALSE(link);
    EXPECT_EQ(link.error().message, "failed to unpack skill archive " + (bundled_ / "linky.zip").string());
    EXPECT_FALSE(stdfs::is_symlink(skills_ / "linky" / "SKILL.md"));

    stdfs::remove_all(bundled_);
    // The entry claims 10 bytes but inflates to 100000. Unpacking has to stop at the claimed size,
    // so the partial file that stays behind holds at most 10 bytes; file_size would throw if there
    // were none.
    bundle("bomb.zip", {{.name = "SKILL.md", .contents = std::string(100000, 'a'), .method = 8, .declared_size = 10}});
    const auto bomb = unpack();
    ASSERT_FALSE(bomb);
    EXPECT_LE(stdfs::file_size(skills_ / "bomb" / "SKILL.md"), 10u);
}

TEST_F(Skills, AFailedEntryNamesWhatItWasUnpackingTo) {
    const stdfs::path archive = bundled_ / "review.zip";
    struct Case {
        const char* name;
        std::vector<TestEntry> entries;
        std::string message;
    };
    // Entries are unpacked in order, so in the first three cases the first one creates the
    // obstacle for the second. In "file over a folder" both names become "docs" once the top
    // folder is dropped. What an earlier case left in the home does not matter, as each run
    // replaces the skill folder.
    const Case cases[] = {
        {"folder over a file",
         {{.name = "docs", .contents = "a file"}, {.name = "docs/"}},
         "failed to create extracted skill directory " + (skills_ / "review" / "docs").string()},
        {"parent over a file",
         {{.name = "docs", .contents = "a file"}, {.name = "docs/guide.md", .contents = "x"}},
         "failed to create extracted skill parent directory " + (skills_ / "review" / "docs").string()},
        {"file over a folder",
         {{.name = "review/docs/"}, {.name = "review/docs", .contents = "x"}},
         "failed to create extracted skill file " + (skills_ / "review" / "docs").string()},
        {"contents over their size",
         {{.name = "SKILL.md", .contents = std::string(100000, 'a'), .method = 8, .declared_size = 10}},
         "failed to extract skill file " + (skills_ / "review" / "SKILL.md").string() + " from " + archive.string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stdfs::remove_all(bundled_);
        bundle("review.zip", c.entries);
        const auto unpacked = unpack();
        ASSERT_FALSE(unpacked);
        EXPECT_EQ(unpacked.error().message, c.message);
    }
}

TEST_F(Skills, UnreadableArchivesNameTheArchive) {
    stdfs::create_directories(bundled_);
    test_support::write_file(bundled_ / "broken.zip", "not a zip archive");
    const auto broken = unpack();
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().message, "failed to read skill archive " + (bundled_ / "broken.zip").string());

    stdfs::remove_all(bundled_);
    // Bit 0 of the flags marks the entry as encrypted. The archive itself opens, so the message
    // names the entry by its index, counted from 0.
    bundle("secret.zip", {{.name = "SKILL.md", .contents = "x", .flags = 0x0801}});
    const auto encrypted = unpack();
    ASSERT_FALSE(encrypted);
    EXPECT_EQ(encrypted.error().message, "failed to read entry 0 from skill archive " + (bundled_ / "secret.zip").string());
}

TEST_F(Skills, NoBundledFolderDoesNothing) {
    ASSERT_TRUE(unpack());
    // Unlike a bundle without usable archives, a missing bundled folder does not even create the
    // skills folder.
    EXPECT_FALSE(stdfs::exists(skills_));
    test_support::write_file(temp_ / "resources" / ".codex" / "skills", "a file, not a folder");
    ASSERT_TRUE(unpack());
    EXPECT_FALSE(stdfs::exists(skills_));
}

}  // namespace
}  // namespace vantrel::tov
