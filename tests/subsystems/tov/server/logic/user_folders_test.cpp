// The user's main folders of the file-tree root, by the XDG user-dirs rule.
#include <filesystem>
#include <string_view>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "subsystems/tov/server/logic/user_folders.h"

namespace vantrel::tov {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// An empty user-dirs text sets nothing, so all four folders take their defaults. The order is
// fixed: pictures, documents, downloads, desktop.
TEST(MainUserFolders, DefaultToTheEnglishNamesInTheHomeFolder) {
    EXPECT_THAT(main_user_folders("/home/u", ""),
                ElementsAre(fs::path("/home/u/Pictures"), fs::path("/home/u/Documents"),
                            fs::path("/home/u/Downloads"), fs::path("/home/u/Desktop")));
}

TEST(MainUserFolders, FollowTheUserDirsFile) {
    // The answer keeps its own order, not the file's. $HOME is replaced by the home folder, an
    // absolute path is taken as it is, and blanks around the key and "=" are allowed. A folder
    // that is turned off falls back to its default, so Documents is still listed; the music entry
    // is not used.
    const std::string_view user_dirs =
        "# written by xdg-user-dirs-update\n"
        "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
        "XDG_DOWNLOAD_DIR=\"/data/Downloads\"\n"
        "  XDG_PICTURES_DIR = \"$HOME/Eigene Bilder\"\n"
        "XDG_DOCUMENTS_DIR=\"$HOME\"\n"              // the home folder itself: turned off
        "XDG_MUSIC_DIR=\"$HOME/Musik\"\n";
    EXPECT_THAT(main_user_folders("/home/u", user_dirs),
                ElementsAre(fs::path("/home/u/Eigene Bilder"), fs::path("/home/u/Documents"),
                            fs::path("/data/Downloads"), fs::path("/home/u/Schreibtisch")));
}

// A line that breaks the rule is skipped, and its folder keeps the default instead of dropping
// out. The last two lines check that the key must match as a whole: neither a comment nor the
// longer XDG_DESKTOP_DIRS sets the desktop.
TEST(MainUserFolders, IgnoreEntriesTheRuleDoesNotAllow) {
    const std::string_view user_dirs =
        "XDG_PICTURES_DIR=relative/Pics\n"           // not quoted
        "XDG_DOCUMENTS_DIR=\"relative/Docs\"\n"      // neither $HOME nor absolute
        "XDG_DOWNLOAD_DIR=\"$HOMEX/Down\"\n"         // another variable
        "#XDG_DESKTOP_DIR=\"$HOME/Commented\"\n"
        "XDG_DESKTOP_DIRS=\"$HOME/Other\"\n";
    EXPECT_THAT(main_user_folders("/home/u", user_dirs),
                ElementsAre(fs::path("/home/u/Pictures"), fs::path("/home/u/Documents"),
                            fs::path("/home/u/Downloads"), fs::path("/home/u/Desktop")));
}

}  // namespace
}  // namespace vantrel::tov
