/*
 * Checks by a table of paths that the MIME type follows from the path's text alone, with
 * application/octet-stream for whatever has no known extension.
 */
#include <gtest/gtest.h>

#include "shell/assets/asset_table.h"

namespace {

TEST(MimeType, FollowsTheLastExtensionOfTheLastSegment) {
    // Only the part after the last dot counts, in either case: "/bundle.js.map" is read as map,
    // "/archive.tar.gz" as the unlisted gz. A dot in a folder name, at the start of a file name or
    // at its very end gives no extension.
    const std::pair<const char*, const char*> cases[] = {
        {"/index.html", "text/html"},
        {"/splash.html", "text/html"},
        {"/assets/index-BgsMpUL7.js", "text/javascript"},
        {"/assets/ApplicationWorker-CfRPkcei.js", "text/javascript"},
        {"/sdk/module.mjs", "text/javascript"},
        {"/assets/index-B1lkbpDp.css", "text/css"},
        {"/assets/codicon-CMYWzYni.ttf", "font/ttf"},
        {"/assets/vantrel-logo-mono-djITRWgB.svg", "image/svg+xml"},
        {"/icon.png", "image/png"},
        {"/font.woff2", "font/woff2"},
        {"/data.json", "application/json"},
        {"/module.wasm", "application/wasm"},
        {"/INDEX.HTML", "text/html"},
        {"/archive.tar.gz", "application/octet-stream"},
        {"/bundle.js.map", "application/json"},
        {"/README", "application/octet-stream"},
        {"/.js", "application/octet-stream"},
        {"/assets.js/readme", "application/octet-stream"},
        {"/file.", "application/octet-stream"},
        {"", "application/octet-stream"},
        {"index.html", "text/html"},
    };
    for (const auto& [path, type] : cases) EXPECT_EQ(vantrel::shell::mime_type_for(path), type) << path;
}

}  // namespace
