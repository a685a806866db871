// The installed desktop entry and icons: what the desktop reads to start vantrel for "vantrel:"
// links and to show it in menus.
#include <filesystem>
#include <string>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// Fixed when the test is compiled: the files checked are those in the source tree, not an
// installed copy.
const fs::path kShare = fs::path(VANTREL_SOURCE_DIR) / "share";

TEST(DesktopEntry, OpensVantrelLinksWithTheProgram) {
    GKeyFile* entry = g_key_file_new();
    GError* error = nullptr;
    ASSERT_TRUE(g_key_file_load_from_file(entry, (kShare / "applications" / "vantrel.desktop").c_str(),
                                          G_KEY_FILE_NONE, &error))
        << (error ? error->message : "");
    // Values are compared whole, so the semicolon that ends each list is part of what is expected.
    const struct {
        const char* key;
        const char* value;
    } expected[] = {
        {"Type", "Application"},       {"Name", "Vantrel"},
        {"Exec", "vantrel %u"},        {"Icon", "vantrel"},
        {"Categories", "Development;"}, {"MimeType", "x-scheme-handler/vantrel;"},
    };
    // A missing key gives a null value, which EXPECT_STREQ reports as a mismatch instead of
    // crashing, and g_free accepts null.
    for (const auto& e : expected) {
        gchar* value = g_key_file_get_string(entry, G_KEY_FILE_DESKTOP_GROUP, e.key, nullptr);
        EXPECT_STREQ(value, e.value) << e.key;
        g_free(value);
    }
    g_key_file_unref(entry);
}

TEST(DesktopEntry, HasAnIconOfEachSizeWithTransparency) {
    // Size 32, for example, is looked up as share/icons/hicolor/32x32/apps/vantrel.png.
    for (int size : {32, 128, 256}) {
        const auto file = kShare / "icons" / "hicolor" / (std::to_string(size) + "x" + std::to_string(size)) / "apps" / "vantrel.png";
        GError* error = nullptr;
        GdkPixbuf* icon = gdk_pixbuf_new_from_file(file.c_str(), &error);
        ASSERT_NE(icon, nullptr) << file << ": " << (error ? error->message : "");
        // An image of the wrong size would still load, so its pixels are measured against the
        // directory it lies in.
        EXPECT_EQ(gdk_pixbuf_get_width(icon), size);
        EXPECT_EQ(gdk_pixbuf_get_height(icon), size);
        // This asks for an alpha channel; it does not look for a pixel that is transparent.
        EXPECT_TRUE(gdk_pixbuf_get_has_alpha(icon)) << file;
        g_object_unref(icon);
    }
}

}  // namespace
