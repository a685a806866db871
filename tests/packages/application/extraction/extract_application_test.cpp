// Unpacking a package archive for an installer: what a good archive leaves at the
// destination, the modes its files get, and every archive, destination and manifest that is
// refused, each with its text and with nothing left behind.
#include "packages/application/extraction/extract_application.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "base/zip/zip_builder.h"
#include "packages/application/extraction/extraction_texts.h"
#include "packages/application/extraction/package_archive.h"
#include "packages/application/extraction/staging_folder.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"

namespace vantrel::packages::extraction {
namespace {

namespace stdfs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using testing::package_entries;
using testing::TestEntry;
using zip::testing::ArchiveShape;

constexpr std::uint64_t mib = 1024 * 1024;
const std::string manifest_name(packages::texts::manifest_file_name);

mode_t mode_of(const stdfs::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// Every regular file below `folder` by its path relative to it, with its contents.
std::map<std::string, std::string> files_below(const stdfs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : stdfs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files[entry.path().lexically_relative(folder).string()] = test_support::read_file(entry.path());
    return files;
}

// The names directly in `folder`, hidden ones included.
std::set<std::string> names_in(const stdfs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : stdfs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// The files that the entries leave, the later of two entries of one name winning.
std::map<std::string, std::string> expected_files(const std::vector<TestEntry>& entries) {
    std::map<std::string, std::string> files;
    for (const auto& entry : entries) files[entry.name] = entry.contents;
    return files;
}

// `entries` with a manifest whose text is `manifest` in front.
std::vector<TestEntry> with_manifest(const std::string& manifest, std::vector<TestEntry> entries = {}) {
    entries.insert(entries.begin(), TestEntry{.name = manifest_name, .contents = manifest});
    return entries;
}

class ExtractApplication : public ::testing::Test {
protected:
    void SetUp() override { old_umask_ = ::umask(022); }
    void TearDown() override { ::umask(old_umask_); }

    stdfs::path archive(const std::vector<TestEntry>& entries, const ArchiveShape& shape = {}) {
        return testing::write_archive(dir_ / "archives" / ("a" + std::to_string(++count_) + ".zip"), entries, shape);
    }
    // A destination of its own in a root of its own, so that what a run leaves beside it shows.
    stdfs::path fresh_destination() { return dir_ / ("root" + std::to_string(++count_)) / "package"; }

    vantrel::testing::TempDir dir_{"extract-application"};
    mode_t old_umask_ = 0;
    int count_ = 0;
};

TEST_F(ExtractApplication, EachCompressionMethodUnpacksThePackage) {
    for (const std::uint16_t method : {0, 8, 9, 12, 14, 93, 95}) {
        SCOPED_TRACE(method);
        auto entries = package_entries(method == 9 ? 8 : method);
        if (method == 9) {
            // Short texts never use the codes in which Deflate64 differs from Deflate (lengths
            // of 258, distances beyond 32 KiB), so their Deflate stream is a Deflate64 one too.
            for (auto& entry : entries) {
                entry.compressed = zip::testing::compress(8, entry.contents);
                entry.method = 9;
            }
        }
        const auto destination = fresh_destination();
        auto done = extract_application(archive(entries), destination);
        ASSERT_TRUE(done) << done.error().message;
        EXPECT_EQ(files_below(destination), expected_files(entries));
        EXPECT_THAT(names_in(destination.parent_path()), ElementsAre("package"));
    }
}

TEST_F(ExtractApplication, GoodArchivesOfOtherShapes) {
    struct Case {
        const char* label;
        std::vector<TestEntry> entries;
        std::map<std::string, std::string> files;  // what the destination holds afterwards
        const char* destination_below_root = "package";
    };
    const std::string manifest = testing::valid_manifest().dump();
    const std::vector<Case> cases = {
        {"missing parents of the destination are created", with_manifest(manifest),
         {{manifest_name, manifest}}, "a/b/package"},
        {"a name that steps back inside the package", with_manifest(manifest, {{.name = "docs/../readme.txt", .contents = "r"}}),
         {{manifest_name, manifest}, {"readme.txt", "r"}}},
        {"folder entries and files in them",
         with_manifest(manifest, {{.name = "assets/", .external_attributes = 040755u << 16},
                                  {.name = "assets/deep/", .external_attributes = 040755u << 16},
                                  {.name = "assets/deep/a.txt", .contents = "a"}}),
         {{manifest_name, manifest}, {"assets/deep/a.txt", "a"}}},
        {"the later of two entries of one name wins",
         with_manifest(manifest, {{.name = "main.js", .contents = "first version"}, {.name = "main.js", .contents = "second"}}),
         {{manifest_name, manifest}, {"main.js", "second"}}},
        {"a backslash is part of a file name", with_manifest(manifest, {{.name = "a\\b.txt", .contents = "b"}}),
         {{manifest_name, manifest}, {"a\\b.txt", "b"}}},
        // Names that leave the destination only where a backslash separates: here each is one
        // file at the top (only names that escape and "." and ".." stems are refused).
        {"backslashes, drive letters and dots are ordinary characters",
         with_manifest(manifest, {{.name = "\\lead.txt", .contents = "1"},
                                  {.name = "..\\up.txt", .contents = "2"},
                                  {.name = "a\\..\\..\\deep.txt", .contents = "3"},
                                  {.name = "C:drive.txt", .contents = "4"},
                                  {.name = "folder\\", .external_attributes = 040755u << 16},
                                  {.name = "docs/..\\x.txt", .contents = "5"}}),
         {{manifest_name, manifest},
          {"\\lead.txt", "1"},
          {"..\\up.txt", "2"},
          {"a\\..\\..\\deep.txt", "3"},
          {"C:drive.txt", "4"},
          {"docs/..\\x.txt", "5"}}},
        {"an empty id", with_manifest(R"({"id": ""})"), {{manifest_name, R"({"id": ""})"}}},
        {"a large file", with_manifest(manifest, {{.name = "big.bin", .contents = std::string(3 * mib, 'z'), .method = 8}}),
         {{manifest_name, manifest}, {"big.bin", std::string(3 * mib, 'z')}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto root = dir_ / ("root" + std::to_string(++count_));
        const auto destination = root / c.destination_below_root;
        auto done = extract_application(archive(c.entries), destination);
        ASSERT_TRUE(done) << done.error().message;
        EXPECT_EQ(files_below(destination), c.files);
        EXPECT_EQ(names_in(destination.parent_path()), std::set<std::string>{destination.filename().string()});
    }
}

TEST_F(ExtractApplication, FilesTakeTheirRecordedPermissionBitsWithoutSetIdBits) {
    struct Case {
        const char* name;
        std::uint16_t made_by;
        std::uint32_t attributes;
        mode_t mode;
    };
    const std::vector<Case> cases = {
        {"tool", 0x031e, 0100755u << 16, 0755},
        {"set-id", 0x031e, 0106755u << 16, 0755},
        {"sticky", 0x031e, 0101777u << 16, 0777},
        {"private", 0x031e, 0100600u << 16, 0600},
        {"dos-read-only", 0x0014, 0x21, 0444},
        {"dos-archive", 0x0014, 0x20, 0664},
        {"dos-without-attributes", 0x0014, 0, 0644},   // 0666 less the umask
        {"unix-without-attributes", 0x031e, 0, 0644},  // records no mode: 0666 less the umask
        {"unix-low-half-only", 0x031e, 0x20, 0644},
        {"other-system", 0x0a14, 0x21, 0644},         // NTFS records no mode
        {"folder/", 0x031e, 040700u << 16, 0755},     // folders never take a recorded mode
    };
    std::vector<TestEntry> entries = package_entries();
    for (const auto& c : cases)
        entries.push_back({.name = c.name, .contents = "x", .made_by = c.made_by, .external_attributes = c.attributes});
    const auto destination = fresh_destination();
    ASSERT_TRUE(extract_application(archive(entries), destination));
    for (const auto& c : cases) EXPECT_EQ(mode_of(destination / c.name), c.mode) << c.name;
    EXPECT_EQ(mode_of(destination), 0755u);

    // A destination that was there already keeps its own mode.
    const auto existing = fresh_destination();
    stdfs::create_directories(existing);
    stdfs::permissions(existing, stdfs::perms::owner_all | stdfs::perms::group_read | stdfs::perms::group_exec);
    ASSERT_TRUE(extract_application(archive(package_entries()), existing));
    EXPECT_EQ(mode_of(existing), 0750u);
}

// What a refused run leaves: the destination as it was before (or not there at all, when the
// archive failed its checks before anything was written), nothing beside it, nothing outside.
TEST_F(ExtractApplication, RefusedArchivesLeaveNothingBehind) {
    struct Paths {
        std::string archive;
        stdfs::path destination;
        std::string in(const std::string& name) const { return (destination / name).string(); }
    };
    struct Case {
        const char* label;
        std::vector<TestEntry> entries;
        std::function<std::string(const Paths&)> text;
        bool text_is_prefix = false;  // the reader's or the JSON parser's words follow
        ArchiveShape shape = {};
        std::optional<std::string> bytes = {};  // the archive file's bytes instead of an archive
        bool occupied = false;                  // the destination holds a hidden file
    };
    const std::string manifest = testing::valid_manifest().dump();
    std::vector<TestEntry> many(10001);
    for (std::size_t i = 0; i < many.size(); ++i) many[i].name = "f" + std::to_string(i);
    const std::vector<TestEntry> most(many.begin(), many.end() - 1);
    const auto declared = [](std::vector<std::uint64_t> sizes, bool zip64 = false) {
        std::vector<TestEntry> entries;
        for (const auto size : sizes)
            entries.push_back({.name = "e" + std::to_string(entries.size()), .declared_size = size, .zip64 = zip64});
        return entries;
    };
    const std::string big(mib, 'b');

    const std::vector<Case> cases = {
        {"no archive file", {},
         [](const Paths& p) { return texts::could_not_open(p.archive, "No such file or directory (os error 2)"); },
         false, {}, std::nullopt},
        {"not a ZIP archive", {}, [](const Paths& p) { return texts::could_not_read(p.archive, ""); }, true, {},
         "this is not an archive"},
        {"more than 10000 entries", many, [](const Paths&) { return texts::too_many_entries(); }},
        {"10000 entries pass the count", most, [](const Paths& p) { return texts::not_empty(p.destination.string()); },
         false, {}, std::nullopt, true},
        {"declared sizes up to the limit pass", declared({256 * mib, 256 * mib}),
         [](const Paths& p) { return texts::not_empty(p.destination.string()); }, false, {}, std::nullopt, true},
        {"declared sizes one byte over the limit", declared({256 * mib, 256 * mib + 1}),
         [](const Paths&) { return texts::over_size_limit(); }},
        {"declared sizes that overflow", declared({1ull << 63, 1ull << 63}, true),
         [](const Paths&) { return texts::over_size_limit(); }},
        {"a local header that is not there",
         with_manifest(manifest, {{.name = "lost", .contents = "x", .offset = 7}}),
         [](const Paths&) { return texts::could_not_inspect_entry(1, ""); }, true},
        {"a hidden file in the destination", package_entries(),
         [](const Paths& p) { return texts::not_empty(p.destination.string()); }, false, {}, std::nullopt, true},
        {"a name that climbs out", with_manifest(manifest, {{.name = "../evil.txt", .contents = "x"}}),
         [](const Paths&) { return texts::unsafe_path(1); }},
        {"an absolute name", with_manifest(manifest, {{.name = "/tmp/evil.txt", .contents = "x"}}),
         [](const Paths&) { return texts::unsafe_path(1); }},
        {"a name that climbs out after stepping in", with_manifest(manifest, {{.name = "a/../../evil.txt", .contents = "x"}}),
         [](const Paths&) { return texts::unsafe_path(1); }},
        {"a name whose last part is ..", with_manifest(manifest, {{.name = "a/..", .contents = "x"}}),
         [](const Paths&) { return texts::unsafe_path(1); }},
        {"a name that is .", with_manifest(manifest, {{.name = ".", .contents = "x"}}),
         [](const Paths&) { return texts::unsafe_path(1); }},
        {"a symbolic link",
         with_manifest(manifest, {{.name = "link", .contents = "/etc/passwd", .external_attributes = 0120777u << 16}}),
         [](const Paths&) { return texts::symbolic_link(1); }},
        {"a bomb that declares one byte",
         with_manifest(manifest, {{.name = "bomb", .contents = big, .method = 8, .crc32 = 0, .declared_size = 1}}),
         [](const Paths& p) { return texts::could_not_extract(p.in("bomb"), ""); }, true},
        {"contents that do not match their CRC-32", with_manifest(manifest, {{.name = "x", .contents = "abc", .crc32 = 1}}),
         [](const Paths& p) { return texts::could_not_extract(p.in("x"), ""); }, true},
        {"an encrypted entry", with_manifest(manifest, {{.name = "secret", .contents = "s", .flags = 0x0801}}),
         [](const Paths&) { return texts::could_not_read_entry(1, ""); }, true},
        {"an unknown compression method",
         with_manifest(manifest, {{.name = "odd", .contents = "o", .method = 99, .compressed = "o"}}),
         [](const Paths&) { return texts::could_not_read_entry(1, ""); }, true},
        {"a file where a folder is needed",
         with_manifest(manifest, {{.name = "a", .contents = "file"}, {.name = "a/b.txt", .contents = "b"}}),
         [](const Paths& p) { return texts::could_not_create(p.in("a"), "Not a directory (os error 20)"); }},
        {"no manifest", {{.name = "main.js", .contents = "x"}},
         [](const Paths& p) {
             return texts::could_not_read(p.in(manifest_name), "No such file or directory (os error 2)");
         }},
        {"an id that is a number", with_manifest(R"({"id": 5})"),
         [](const Paths& p) { return texts::no_valid_id(p.in(manifest_name)); }},
        {"a manifest that is not an object", with_manifest(R"(["id"])"),
         [](const Paths& p) { return texts::no_valid_id(p.in(manifest_name)); }},
        {"a manifest that is not JSON", with_manifest(R"({"id": )"),
         [](const Paths& p) { return texts::could_not_parse(p.in(manifest_name), ""); }, true},
        {"a manifest that is not UTF-8", with_manifest("{\"id\": \"\xff\"}"),
         [](const Paths& p) { return texts::could_not_read(p.in(manifest_name), packages::texts::not_utf8); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Paths p{(dir_ / "archives" / ("a" + std::to_string(++count_) + ".zip")).string(), fresh_destination()};
        if (c.bytes) {
            stdfs::create_directories(stdfs::path(p.archive).parent_path());
            zip::testing::write_bytes(p.archive, *c.bytes);
        } else if (!c.entries.empty()) {
            testing::write_archive(p.archive, c.entries, c.shape);
        }
        stdfs::create_directories(p.destination.parent_path());
        if (c.occupied) {
            stdfs::create_directories(p.destination);
            test_support::write_file(p.destination / ".hidden", "mine");
        }

        auto done = extract_application(p.archive, p.destination);
        ASSERT_FALSE(done);
        if (c.text_is_prefix)
            EXPECT_THAT(done.error().message, StartsWith(c.text(p)));
        else
            EXPECT_EQ(done.error().message, c.text(p));

        // A destination that the run made itself goes again: no empty folder is left behind.
        if (!c.occupied) {
            EXPECT_THAT(names_in(p.destination.parent_path()), IsEmpty());
            continue;
        }
        EXPECT_THAT(names_in(p.destination.parent_path()), ElementsAre("package"));
        EXPECT_THAT(names_in(p.destination), ElementsAre(".hidden"));
    }
    EXPECT_FALSE(stdfs::exists(dir_ / "evil.txt"));
}

// A destination that was there before the run, empty, stays there after a refusal.
TEST_F(ExtractApplication, ARefusalKeepsADestinationThatWasThereBefore) {
    const auto destination = fresh_destination();
    stdfs::create_directories(destination);
    auto entries = package_entries();
    entries.push_back({.name = "../evil.txt", .contents = "x"});
    auto done = extract_application(archive(entries), destination);
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error().message, texts::unsafe_path(entries.size() - 1));
    EXPECT_THAT(names_in(destination.parent_path()), ElementsAre("package"));
    EXPECT_THAT(names_in(destination), IsEmpty());
}

// A refused run removes each folder it made on the way to the destination, the destination
// included, wherever the refusal came, and keeps each one that was there before it.
TEST_F(ExtractApplication, ARefusalRemovesTheFoldersItMadeAndKeepsTheOthers) {
    auto climbing = package_entries();
    climbing.push_back({.name = "../evil.txt", .contents = "x"});
    const auto unsafe = [&](const std::string&) { return texts::unsafe_path(climbing.size() - 1); };
    const std::vector<TestEntry> without_manifest = {{.name = "main.js", .contents = "x"}};
    struct Case {
        const char* label;
        std::vector<std::string> there_before;  // folders below the root, outermost first
        std::string destination;                 // below the root
        const std::vector<TestEntry>* entries;
        std::function<std::string(const std::string&)> text;  // of the destination as given
    };
    const std::vector<Case> cases = {
        {"no parent there, refused while unpacking", {}, "w/e/p/package", &climbing, unsafe},
        {"the outer parent there, refused at the manifest", {"w"}, "w/e/p/package", &without_manifest,
         [](const std::string& destination) {
             return texts::could_not_read(destination + "/" + manifest_name, "No such file or directory (os error 2)");
         }},
        {"every parent there", {"w", "w/e", "w/e/p"}, "w/e/p/package", &climbing, unsafe},
        {"the destination there", {"w", "w/e", "w/e/p", "w/e/p/package"}, "w/e/p/package", &climbing, unsafe},
        {"a destination written with a trailing separator", {"w"}, "w/e/p/package/", &climbing, unsafe},
        {"a parent that cannot be made", {}, "w/e/" + std::string(300, 'n') + "/package", &climbing,
         [](const std::string& destination) {
             return texts::could_not_create(destination, "File name too long (os error 36)");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto root = dir_ / ("root" + std::to_string(++count_));
        stdfs::create_directories(root);
        for (const auto& folder : c.there_before) stdfs::create_directory(root / folder);
        const auto destination = (root / c.destination).string();

        auto done = extract_application(archive(*c.entries), destination);
        ASSERT_FALSE(done);
        EXPECT_EQ(done.error().message, c.text(destination));
        std::vector<std::string> left;
        for (const auto& entry : stdfs::recursive_directory_iterator(root))
            left.push_back(entry.path().lexically_relative(root).string());
        EXPECT_THAT(left, ::testing::UnorderedElementsAreArray(c.there_before));
    }
}

// Swaps the rename that puts a destination a run made in place for `replacement` while it lives;
// the replacement may call the program's own, `real`.
class DestinationRenameSwapped {
public:
    explicit DestinationRenameSwapped(RenameWithoutReplacing replacement) {
        real = std::exchange(rename_made_destination, replacement);
    }
    ~DestinationRenameSwapped() { rename_made_destination = real; }
    DestinationRenameSwapped(const DestinationRenameSwapped&) = delete;
    DestinationRenameSwapped& operator=(const DestinationRenameSwapped&) = delete;

    static inline RenameWithoutReplacing real = nullptr;
};

// A folder that appears at the destination after the run found none there, just before the run
// puts the destination it made in place, is never replaced: it stays as it came, and the run is
// refused as one whose destination could not be created.
TEST_F(ExtractApplication, AFolderThatAppearsWhereTheDestinationIsMadeStaysAndTheRunIsRefused) {
    // What appears in that moment: a folder, with a file in it when `with_file`.
    static bool with_file = false;
    static struct stat appeared {};
    const DestinationRenameSwapped swapped([](int from_folder, const char* from, int to_folder, const char* to) {
        ::mkdirat(to_folder, to, 0777);
        ::fstatat(to_folder, to, &appeared, 0);
        const std::string notes = std::string(to) + "/notes.txt";
        if (with_file) ::close(::openat(to_folder, notes.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
        return DestinationRenameSwapped::real(from_folder, from, to_folder, to);
    });
    for (const bool file : {false, true}) {
        SCOPED_TRACE(file ? "a folder with a file" : "an empty folder");
        with_file = file;
        appeared = {};
        const auto destination = fresh_destination();
        stdfs::create_directories(destination.parent_path());
        auto done = extract_application(archive(package_entries()), destination);
        ASSERT_FALSE(done);
        EXPECT_EQ(done.error().message, texts::could_not_create(destination.string(), "File exists (os error 17)"));
        struct stat now {};
        ASSERT_EQ(::lstat(destination.c_str(), &now), 0);
        EXPECT_EQ(now.st_ino, appeared.st_ino) << "the folder that appeared was replaced";
        EXPECT_EQ(names_in(destination), file ? std::set<std::string>{"notes.txt"} : std::set<std::string>{});
        EXPECT_THAT(names_in(destination.parent_path()), ElementsAre("package"));
    }
}

// On a file system that cannot rename without replacing (renameat2 fails with EINVAL), the
// destination is made in place: a good package lands there, and a refusal removes it again.
TEST_F(ExtractApplication, WithoutRenamesThatNeverReplaceTheDestinationIsMadeInPlace) {
    const DestinationRenameSwapped swapped([](int, const char*, int, const char*) {
        errno = EINVAL;
        return -1;
    });
    const auto good = fresh_destination();
    auto done = extract_application(archive(package_entries()), good);
    ASSERT_TRUE(done) << done.error().message;
    EXPECT_EQ(files_below(good), expected_files(package_entries()));
    EXPECT_THAT(names_in(good.parent_path()), ElementsAre("package"));

    auto climbing = package_entries();
    climbing.push_back({.name = "../evil.txt", .contents = "x"});
    const auto refused = fresh_destination();
    stdfs::create_directories(refused.parent_path());
    done = extract_application(archive(climbing), refused);
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error().message, texts::unsafe_path(climbing.size() - 1));
    EXPECT_THAT(names_in(refused.parent_path()), IsEmpty());
}

// A destination that is a symbolic link is refused before anything is written, wherever it
// points: the package would land where discovery never loads it.
TEST_F(ExtractApplication, ADestinationThatIsASymbolicLinkIsRefused) {
    const auto root = dir_ / ("root" + std::to_string(++count_));
    const auto target = root / "elsewhere";
    stdfs::create_directories(target);
    for (const char* name : {"linked", "dangling"}) {
        SCOPED_TRACE(name);
        const auto destination = root / name;
        stdfs::create_directory_symlink(std::string(name) == "linked" ? target : root / "missing", destination);
        for (const auto& written : {destination, stdfs::path(destination.string() + "/")}) {
            auto done = extract_application(archive(package_entries()), written);
            ASSERT_FALSE(done);
            EXPECT_EQ(done.error().message, texts::destination_is_link(written.string()));
        }
        EXPECT_TRUE(stdfs::is_symlink(destination));
    }
    EXPECT_THAT(names_in(target), IsEmpty());
    EXPECT_THAT(names_in(root), ::testing::UnorderedElementsAre("elsewhere", "linked", "dangling"));
}

// An archive that is a FIFO is refused at once: nothing waits for a writer that never comes.
TEST_F(ExtractApplication, AnArchiveThatIsAFifoIsRefusedAtOnce) {
    const auto fifo = dir_ / "archive.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto destination = fresh_destination();
    auto done = std::async(std::launch::async, [&] { return extract_application(fifo, destination); });
    if (done.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        // Today's open blocks; a writer lets it go so the test can end.
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
        FAIL() << "the extraction waited on the FIFO";
    }
    const auto result = done.get();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, texts::could_not_read(fifo.string(), fifo.string() + ": not a regular file"));
    EXPECT_FALSE(stdfs::exists(destination.parent_path()));
}

// A central directory that declares a million records is refused by its count before the
// directory is read: the run's memory does not grow by what the records would take.
TEST_F(ExtractApplication, AMillionRecordDirectoryIsRefusedBeforeItIsRead) {
    constexpr std::uint64_t records = 1'000'000;
    constexpr std::uint64_t directory_size = records * 46;  // the smallest record each
    const auto path = dir_ / "million.zip";
    {
        // A ZIP64 end record and locator after a directory that is a hole of the file.
        std::string tail;
        auto put = [&tail](std::uint64_t value, int bytes) {
            for (int i = 0; i < bytes; ++i) tail.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
        };
        const std::uint64_t zip64_end = directory_size;
        put(0x06064b50, 4), put(44, 8), put(45, 2), put(45, 2), put(0, 4), put(0, 4);
        put(records, 8), put(records, 8), put(directory_size, 8), put(0, 8);
        put(0x07064b50, 4), put(0, 4), put(zip64_end, 8), put(1, 4);
        put(0x06054b50, 4), put(0, 2), put(0, 2), put(0xffff, 2), put(0xffff, 2), put(0xffffffff, 4),
            put(0xffffffff, 4), put(0, 2);
        std::ofstream out(path, std::ios::binary);
        out.seekp(static_cast<std::streamoff>(zip64_end));
        out << tail;
    }
    const auto destination = fresh_destination();
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // How much the run adds to the child's peak memory, in KiB, then its text.
        rusage before{};
        ::getrusage(RUSAGE_SELF, &before);
        auto done = extract_application(path, destination);
        rusage after{};
        ::getrusage(RUSAGE_SELF, &after);
        const std::string report = std::to_string(after.ru_maxrss - before.ru_maxrss) + "\n" +
                                   (done ? std::string("success") : done.error().message);
        (void)!::write(pipe_ends[1], report.data(), report.size());
        ::_exit(0);
    }
    ::close(pipe_ends[1]);
    std::string report;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) report.append(buffer, n);
    ::close(pipe_ends[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << report;
    const auto newline = report.find('\n');
    ASSERT_NE(newline, std::string::npos) << report;
    EXPECT_EQ(report.substr(newline + 1), texts::too_many_entries());
    EXPECT_LT(std::stol(report.substr(0, newline)), 16 * 1024) << "KiB added to the peak by the run";
    EXPECT_FALSE(stdfs::exists(destination.parent_path()));
}

TEST_F(ExtractApplication, ADestinationThatIsAFileIsRefused) {
    const auto destination = fresh_destination();
    stdfs::create_directories(destination.parent_path());
    test_support::write_file(destination, "a file");
    auto done = extract_application(archive(package_entries()), destination);
    ASSERT_FALSE(done);
    EXPECT_THAT(done.error().message, StartsWith(texts::could_not_create(destination.string(), "")));
    EXPECT_EQ(test_support::read_file(destination), "a file");
}

}  // namespace
}  // namespace vantrel::packages::extraction
