// What an open or save panel answers for the items the user chose: local items by their path,
// items that have none (a remote location) by their URL's text, so that a choice of remote
// items never reads as a cancel.
#include <gio/gio.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/desktop/dialogs/file_chooser.h"

namespace vantrel::shell::desktop {
namespace {

// The answer for files made from these URIs, in order.
std::vector<std::string> answer_for(const std::vector<std::string>& uris) {
    GSList* files = nullptr;
    for (const auto& uri : uris) files = g_slist_append(files, g_file_new_for_uri(uri.c_str()));
    std::vector<std::string> out;
    for (const auto& item : chosen_items(files)) out.push_back(item.string());
    g_slist_free_full(files, g_object_unref);
    return out;
}

TEST(FileChooserItems, LocalItemsAreTheirPathsAndRemoteOnesTheirUrls) {
    EXPECT_EQ(answer_for({"file:///tmp/a%20b.txt"}), std::vector<std::string>{"/tmp/a b.txt"});
    // Every item remote: the answer is their URLs, not the empty list of a cancel.
    EXPECT_EQ(answer_for({"sftp://files.example/home/me/report.txt", "smb://server/share/x%20y.md"}),
              (std::vector<std::string>{"sftp://files.example/home/me/report.txt", "smb://server/share/x%20y.md"}));
    EXPECT_EQ(answer_for({"sftp://files.example/one", "file:///tmp/two"}),
              (std::vector<std::string>{"sftp://files.example/one", "/tmp/two"}));
    EXPECT_TRUE(answer_for({}).empty());
}

}  // namespace
}  // namespace vantrel::shell::desktop
