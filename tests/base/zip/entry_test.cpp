// What an entry's record says about it: its mode and kind, and its decoded name.
#include <gtest/gtest.h>

#include <optional>

#include "base/zip/archive.h"
#include "base/zip/entry.h"
#include "base/zip/zip_builder.h"
#include "support/temp_dir.h"

namespace vantrel::zip {
namespace {

TEST(ZipEntry, RecordedModes) {
    struct Case {
        const char* label;
        std::uint16_t made_by;
        std::uint32_t attributes;
        const char* name;
        std::optional<std::uint32_t> mode;
        std::optional<std::uint32_t> permissions;
        bool symlink;
    };
    const Case cases[] = {
        {"unix file", 0x0314, 0100755u << 16, "f", 0100755, 0755, false},
        {"unix set-user-id", 0x0314, 0104755u << 16, "f", 0104755, 0755, false},
        {"unix link", 0x0314, 0120777u << 16, "l", 0120777, 0777, true},
        {"dos file", 0x0014, 0x20, "f", 0100664, 0664, false},
        {"dos read-only file", 0x0014, 0x21, "f", 0100444, 0444, false},
        {"dos folder", 0x0014, 0x10, "d/", 040775, 0775, false},
        {"dos without attributes", 0x0014, 0, "f", std::nullopt, std::nullopt, false},
        {"other system", 0x0a14, 0100755u << 16, "f", std::nullopt, std::nullopt, false},
        {"unix without attributes", 0x0314, 0, "f", std::nullopt, std::nullopt, false},
        {"unix with only the low half", 0x0314, 0x20, "f", std::nullopt, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Entry e{.name = c.name, .made_by = c.made_by, .external_attributes = c.attributes};
        EXPECT_EQ(e.unix_mode(), c.mode);
        EXPECT_EQ(e.permissions(), c.permissions);
        EXPECT_EQ(e.is_symlink(), c.symlink);
    }
    EXPECT_TRUE((Entry{.name = "d/"}).is_directory());
    EXPECT_TRUE((Entry{.name = "d\\"}).is_directory());
    EXPECT_FALSE((Entry{.name = "d"}).is_directory());
}

TEST(ZipEntry, NamesAreUtf8WhenFlaggedAndCodePage437Otherwise) {
    vantrel::testing::TempDir dir("zip-names");
    testing::write_bytes(dir / "a.zip", testing::build_zip({{.name = "caf\xc3\xa9", .contents = "1"},
                                                  {.name = "caf\x82", .contents = "2", .flags = 0}}));
    auto archive = Archive::open(dir / "a.zip");
    ASSERT_TRUE(archive) << archive.error().chain();
    EXPECT_EQ(archive->entries()[0].name, "caf\xc3\xa9");
    EXPECT_EQ(archive->entries()[1].name, "caf\xc3\xa9");
    EXPECT_EQ(archive->entries()[1].raw_name, "caf\x82");
}

}  // namespace
}  // namespace vantrel::zip
