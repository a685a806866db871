/*
 * Pins what built_in_configuration() returns: the program's identity, its two windows, the asset
 * lookup and the name of the automation webview. Each test builds its own configuration, so no
 * state passes between them and their order does not matter. The checks depend on each other
 * through names: the windows ask for index.html and splash.html, the lookup must serve both under
 * a leading slash, and the automation webview is the label of the first window.
 */
#include <gtest/gtest.h>

#include "bin/vantrel/startup/built_in_configuration.h"

namespace vantrel::startup {
namespace {

TEST(BuiltInConfiguration, CreatesMainThenSplashBothHidden) {
    const shell::AppConfig config = built_in_configuration();
    EXPECT_EQ(config.product_name, "Vantrel");
    EXPECT_EQ(config.identifier, "dev.vantrel.Vantrel");
    EXPECT_EQ(config.version, "1.0.4");
    // Any other count ends the test here, because windows[0] and windows[1] are indexed below.
    ASSERT_EQ(config.windows.size(), 2u);

    const shell::WindowConfig& main = config.windows[0];
    EXPECT_EQ(main.label, "main");
    EXPECT_EQ(main.page, "index.html");
    EXPECT_EQ(main.title, "Vantrel");
    EXPECT_EQ(main.inner_size.width, 1280);
    EXPECT_EQ(main.inner_size.height, 800);
    // min_size is optional, so this must hold before the two dereferences that follow.
    ASSERT_TRUE(main.min_size);
    EXPECT_EQ(main.min_size->width, 840);
    EXPECT_EQ(main.min_size->height, 600);
    EXPECT_FALSE(main.max_size);
    EXPECT_TRUE(main.resizable);
    EXPECT_FALSE(main.decorations);
    EXPECT_FALSE(main.always_on_top);
    EXPECT_FALSE(main.center);
    EXPECT_FALSE(main.visible);
    EXPECT_FALSE(main.drag_drop);

    const shell::WindowConfig& splash = config.windows[1];
    EXPECT_EQ(splash.label, "splash");
    EXPECT_EQ(splash.page, "splash.html");
    EXPECT_EQ(splash.title, "Starting Vantrel");
    EXPECT_EQ(splash.inner_size.width, 520);
    EXPECT_EQ(splash.inner_size.height, 320);
    EXPECT_FALSE(splash.min_size);
    EXPECT_FALSE(splash.resizable);
    EXPECT_FALSE(splash.decorations);
    EXPECT_TRUE(splash.always_on_top);
    EXPECT_TRUE(splash.center);
    EXPECT_FALSE(splash.visible);
    EXPECT_TRUE(splash.drag_drop);
}

TEST(BuiltInConfiguration, ServesBothPagesFromTheEmbeddedAssets) {
    const shell::AppConfig config = built_in_configuration();
    for (const char* key : {"/index.html", "/splash.html"}) {
        auto asset = config.assets(key);
        ASSERT_TRUE(asset) << key;
        // Nine characters is the length of "text/html", so a parameter after the type, such as a
        // charset, is accepted.
        EXPECT_EQ(asset->mime_type.substr(0, 9), "text/html");
        EXPECT_NE(asset->bytes.find("<html"), std::string::npos);
    }
    EXPECT_FALSE(config.assets("/Index.html"));
}

TEST(BuiltInConfiguration, AWebDriverSessionDrivesTheMainWindowsPage) {
    EXPECT_EQ(built_in_configuration().automation_webview, "main");
}

}  // namespace
}  // namespace vantrel::startup
