// The embedded asset tables: what the generator stores must come back byte for byte, and only
// for the exact key.
#include <algorithm>
#include <filesystem>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shell/assets/asset_table.h"
#include "shell/assets/embed/asset_files.h"
#include "shell/assets/embed/brotli_compress.h"
#include "shell_assets_fixture_table.h"
#include "support/file_contents.h"
#include "vantrel_ui_asset_table.h"

namespace {

namespace fs = std::filesystem;
using vantrel::shell::AssetTable;
using vantrel::shell::EmbeddedAsset;

// Both folders come from the build as macros. The tests read them again at run time, so they must
// still hold the files the tables were generated from.
const fs::path kFixtureDir = SHELL_ASSETS_FIXTURE_DIR;
const fs::path kUiDir = VANTREL_UI_OUT_DIR;

// Copies the keys in the table's own order, which the sorting and mirror checks below rely on.
std::vector<std::string> keys_of(const AssetTable& table) {
    std::vector<std::string> keys;
    for (const auto& asset : table.entries()) keys.emplace_back(asset.key);
    return keys;
}

// Every file of the folder is in the table under its key, with its exact bytes, and the table
// holds nothing else.
void expect_mirrors(const AssetTable& table, const fs::path& folder) {
    // The listing is the reference for both the keys and their order. The asserts here end only
    // this helper, not the calling test.
    const auto files = vantrel::shell::embed::list_asset_files(folder);
    ASSERT_TRUE(files) << files.error().message;
    std::vector<std::string> file_keys;
    for (const auto& file : *files) {
        file_keys.push_back(file.key);
        const auto bytes = table.find(file.key);
        ASSERT_TRUE(bytes) << file.key;
        // A plain comparison inside EXPECT_TRUE makes a failure print the key alone and not the
        // contents of a possibly binary file.
        EXPECT_TRUE(*bytes == vantrel::test_support::read_file(file.path)) << file.key << " differs";
    }
    // Compares as sequences, so an extra key, a missing key or a different order fails, which the
    // lookups in the loop can't show for keys without a file.
    EXPECT_EQ(keys_of(table), file_keys);
}

// One generated table and the folder it was built from. Table and folder are held by address, so
// they are used only when a test body runs.
struct Table {
    const char* name;
    const AssetTable& (*table)();
    const fs::path* folder;
};

class EmbeddedTables : public ::testing::TestWithParam<Table> {};

TEST_P(EmbeddedTables, HoldEveryFileByteForByte) { expect_mirrors(GetParam().table(), *GetParam().folder); }

// is_sorted accepts equal neighbours, so {"/a", "/a"} would pass it. adjacent_find rules those
// out, and together they require strictly ascending keys.
TEST_P(EmbeddedTables, AreSortedSoThatLookupFindsEveryKey) {
    const auto keys = keys_of(GetParam().table());
    EXPECT_TRUE(std::ranges::is_sorted(keys));
    EXPECT_EQ(std::ranges::adjacent_find(keys), keys.end());
}

// The last argument names each run after its table, as in HoldEveryFileByteForByte/fixture. The
// names must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Tables, EmbeddedTables,
                         ::testing::Values(Table{"fixture", &shell_assets_fixture_table, &kFixtureDir},
                                           Table{"ui", &vantrel_ui_asset_table, &kUiDir}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AssetLookup, MatchesOnlyTheExactCaseSensitiveKey) {
    const AssetTable& table = shell_assets_fixture_table();
    EXPECT_EQ(table.find("/assets/App.js"), "export const upper = 1;\n");
    EXPECT_EQ(table.find("/assets/app.js"), "export const lower = 2;\n");
    // An empty file is found and gives an empty string, which differs from the nullopt of an
    // absent key.
    EXPECT_EQ(table.find("/empty.txt"), "");
    EXPECT_EQ(table.find("/with space.txt"), "spaced\n");
    // \xc3\xa9 is the UTF-8 form of an accented e. The key is given as these bytes, not
    // percent-encoded as in a URL.
    EXPECT_EQ(table.find("/caf\xc3\xa9.txt"), "caf\xc3\xa9\n");

    // Near misses of real keys: other case, no leading slash, a cut or extended name, a query, a
    // doubled slash, folders and the root. The lookup normalises none of them and does not turn
    // "/" into "/index.html".
    for (const char* absent : {"/assets/APP.js", "/INDEX.HTML", "index.html", "/index.htm", "/index.html/",
                               "/index.html?v=1", "//index.html", "/nested/deeper", "/nested/", "/", "",
                               "/missing.js", "/zzz"})
        EXPECT_EQ(table.find(absent), std::nullopt) << '"' << absent << '"';
}

TEST(AssetLookup, GivesEachCallerItsOwnCopy) {
    const AssetTable& table = shell_assets_fixture_table();
    auto first = table.find("/index.html");
    ASSERT_TRUE(first);
    // Overwrites the returned string. The second lookup must still give the file's bytes, so a
    // caller can't alter what later callers receive.
    first->assign("changed");
    EXPECT_EQ(table.find("/index.html"), vantrel::test_support::read_file(kFixtureDir / "index.html"));
}

// Data of a table built by hand: more than one decoder buffer of output, and damaged streams.
class HandMadeTable : public ::testing::Test {
protected:
    // An ASSERT needs a function that returns void, so a failed compression is recorded with
    // EXPECT and the caller carries on with an empty vector.
    static std::vector<unsigned char> compress(std::string_view bytes) {
        auto compressed = vantrel::shell::embed::brotli_compress(bytes);
        EXPECT_TRUE(compressed);
        return compressed.value_or(std::vector<unsigned char>{});
    }

    // The fixed seed gives the same bytes in each run, so a failure can be repeated. The cast
    // keeps the low 8 bits of each number, and such bytes hardly compress, so the stored stream
    // stays large too.
    static std::string random_bytes(size_t size) {
        std::mt19937 random(7);
        std::string bytes(size, '\0');
        for (char& c : bytes) c = static_cast<char>(random());
        return bytes;
    }
};

TEST_F(HandMadeTable, ReturnsLargeAssetsWhole) {
    // 300 * 1024 is 307200 bytes, too many for one pass through the decoder's buffer, so the
    // pieces must be joined in order and without loss.
    const std::string big = random_bytes(300 * 1024);
    const auto stored = compress(big);
    const EmbeddedAsset assets[] = {{"/big.bin", stored}};
    EXPECT_TRUE(AssetTable(assets).find("/big.bin") == big);
}

TEST_F(HandMadeTable, FindsNothingInADamagedStream) {
    const std::string text(100 * 1024, 'x');
    // The random tail keeps the compressed stream long. The run of 'x' alone would shrink to a few
    // bytes, leaving little to cut from.
    const auto whole = compress(text + random_bytes(1024));
    // Without its last 4 bytes the stream stops before its end mark. The decoder has produced much
    // output by then, and none of it may be returned.
    const std::vector<unsigned char> truncated(whole.begin(), whole.end() - 4);
    std::vector<unsigned char> trailing = whole;
    // One byte after a complete stream counts as damage as well, so the input must be used up
    // exactly.
    trailing.push_back(0);
    const std::vector<unsigned char> garbage{0xff, 0xff, 0xff, 0xff};

    // The entries stand in ascending key order, as lookup needs. Keep that order when adding one,
    // or a nullopt below could come from a missed key instead of a damaged stream.
    const EmbeddedAsset assets[] = {
        {"/garbage", garbage}, {"/trailing", trailing}, {"/truncated", truncated}, {"/whole", whole}};
    const AssetTable table(assets);
    // The intact stream is the control: it shows that the table and its lookup work, so the three
    // failures below come from the damage.
    EXPECT_TRUE(table.find("/whole"));
    EXPECT_EQ(table.find("/truncated"), std::nullopt);
    EXPECT_EQ(table.find("/trailing"), std::nullopt);
    EXPECT_EQ(table.find("/garbage"), std::nullopt);
}

// vantrel's own pages, as the shell serves them.
class UiAssets : public ::testing::Test {
protected:
    const AssetTable& table = vantrel_ui_asset_table();

    // An absent key reads as an empty page. A search for text in it then fails normally, but a
    // check that something is missing would pass, so pair such checks with one for text that must
    // be there.
    std::string page(std::string_view key) const { return table.find(key).value_or(""); }

    // The keys that match `pattern` ("/assets/index-[\\w-]{8}\\.js").
    std::vector<std::string> matching(const std::string& pattern) const {
        // regex_match must cover the whole key, so a pattern ending in \.js does not accept a key
        // ending in .js.map.
        std::vector<std::string> found;
        for (const auto& key : keys_of(table))
            if (std::regex_match(key, std::regex(pattern))) found.push_back(key);
        return found;
    }

    // The local paths a document refers to: src="/..." , href="/...", url(/...).
    static std::set<std::string> references(const std::string& text) {
        // Group 1 holds a src or href path, group 2 a url() path, and one of them is set per
        // match. Both stop before ? or #, so href="/a.css?v=1" gives "/a.css". The path must start
        // with a slash directly after the quote or bracket, so relative paths and https addresses
        // are not collected.
        static const std::regex reference(R"((?:src|href)="(/[^"?#]*)|url\((/[^)?#]*))");
        std::set<std::string> found;
        for (std::sregex_iterator it(text.begin(), text.end(), reference), end; it != end; ++it)
            found.insert((*it)[1].matched ? (*it)[1].str() : (*it)[2].str());
        return found;
    }
};

TEST_F(UiAssets, HoldBothPagesAndTheMainPagesAssetsUnderHashedNames) {
    EXPECT_THAT(page("/index.html"), ::testing::HasSubstr("<title>Vantrel</title>"));
    EXPECT_THAT(page("/splash.html"), ::testing::HasSubstr("<title>Starting Vantrel</title>"));
    const std::string hash = R"([\w-]{8})";
    // Exactly one key per name: a second bundle with another hash, such as a leftover of an
    // earlier build, fails as surely as a missing one.
    for (const std::string& name : {"index-" + hash + R"(\.js)", "index-" + hash + R"(\.css)",
                                   "codicon-" + hash + R"(\.ttf)", "vantrel-logo-mono-" + hash + R"(\.svg)"})
        EXPECT_THAT(matching("/assets/" + name), ::testing::SizeIs(1)) << name;
}

TEST_F(UiAssets, EveryPathThatTheMainPageLoadsIsAKey) {
    const auto scripts = matching(R"(/assets/index-[\w-]{8}\.js)");
    const auto sheets = matching(R"(/assets/index-[\w-]{8}\.css)");
    // The asserts guard the uses of scripts[0] and sheets[0] below, which would be undefined on an
    // empty vector.
    ASSERT_FALSE(scripts.empty());
    ASSERT_FALSE(sheets.empty());

    const auto from_page = references(page("/index.html"));
    // Set equality works both ways: the page must refer to its script and its sheet, and to no
    // other local path.
    EXPECT_EQ(from_page, (std::set<std::string>{scripts[0], sheets[0]}));

    const auto from_sheet = references(page(sheets[0]));
    EXPECT_EQ(from_sheet.size(), 2u);
    for (const auto& path : from_sheet) EXPECT_TRUE(table.find(path)) << path;

    // Application workers run in their package's origin: the main page starts each through the
    // SDK's worker page, which the build holds with its script and the worker itself.
    EXPECT_THAT(page(scripts[0]), ::testing::HasSubstr("/sdk/application-worker.html"));
    // These three keys carry no hash, because the script and the worker page name them by fixed
    // paths.
    for (const char* path : {"/sdk/application-worker.html", "/sdk/application-worker-frame.js",
                             "/sdk/application-worker.js"})
        EXPECT_TRUE(table.find(path)) << path;
    EXPECT_THAT(page("/sdk/application-worker.html"), ::testing::HasSubstr("/sdk/application-worker-frame.js"));
}

TEST_F(UiAssets, SplashPageLoadsNothingElse) {
    const std::string splash = page("/splash.html");
    // An absent page would pass this check and the last one. The two searches between them prove
    // that the page exists and holds its script inline.
    EXPECT_THAT(references(splash), ::testing::IsEmpty());
    EXPECT_THAT(splash, ::testing::HasSubstr("<script type=\"module\">"));
    EXPECT_THAT(splash, ::testing::HasSubstr("start_system"));
    EXPECT_THAT(splash, ::testing::Not(::testing::HasSubstr("<link")));
}

TEST_F(UiAssets, StoreTheScriptBundleCompressed) {
    for (const auto& asset : table.entries()) {
        if (!asset.key.ends_with(".js") || !asset.key.starts_with("/assets/index-")) continue;
        const auto size = table.find(asset.key).value_or("").size();
        // The stored size must be under a third of the decoded size: 900000 bytes need fewer than
        // 300000. If the asset can't be decoded, its size reads as 0 and the check fails.
        EXPECT_LT(asset.brotli.size() * 3, size) << asset.key;
    }
}

}  // namespace
