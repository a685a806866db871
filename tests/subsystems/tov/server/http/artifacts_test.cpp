// Artifact names and content types.
#include <gtest/gtest.h>

#include "subsystems/tov/server/http/artifacts.h"

namespace vantrel::tov {
namespace {

// Two tables of names check which artifact names are accepted as paths below a folder, and which
// content type a name's extension gives.
TEST(ArtifactNames, PlainRelativeNamesOnly) {
    // Empty and "." segments are tolerated, but some real name has to remain, and ".." is refused
    // even where it would not leave the folder. The explicit lengths keep the NUL inside the view;
    // without the 14, the literal would end at "note.txt" and be allowed.
    const std::pair<std::string_view, bool> cases[] = {
        {"img.png", true}, {"./img.png", true}, {"a/b.png", true}, {"a//b.png/", true},
        {"", false},       {"/etc/passwd", false}, {"..", false},  {"a/../b", false},
        {".", false},      {"./", false},          {"a/..", false},
        // The file system would read the name only up to the NUL, its type from what follows.
        {std::string_view("note.txt\0.html", 14), false}, {std::string_view("\0", 1), false}};
    for (auto [name, allowed] : cases) EXPECT_EQ(artifact_name_allowed(name), allowed) << name;
}

TEST(ArtifactNames, ContentTypeByLowerCasedExtension) {
    // Only what follows the last dot counts, so "archive.tar.gz" is looked up as "gz". A name that
    // merely starts with a dot, such as ".png", has no extension. Whatever is not known gets the
    // general binary type.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"a.PNG", "image/png"},
        {"a.Png", "image/png"},
        {"sub/page.html", "text/html; charset=utf-8"},
        {"x.htm", "text/html; charset=utf-8"},
        {"s.js", "application/javascript; charset=utf-8"},
        {"d.json", "application/json"},
        {"p.jpeg", "image/jpeg"},
        {"v.svg", "image/svg+xml"},
        {"n.txt", "text/plain; charset=utf-8"},
        {".png", "application/octet-stream"},
        {"archive.tar.gz", "application/octet-stream"},
        {"trailing.", "application/octet-stream"},
        {"none", "application/octet-stream"}};
    for (auto [name, type] : cases) EXPECT_EQ(artifact_content_type(name), type) << name;
}

}  // namespace
}  // namespace vantrel::tov
