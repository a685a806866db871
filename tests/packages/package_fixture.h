// Package folders for the manifest, path and discovery tests: a manifest that passes every
// check, with the files it names, written into a folder that the test owns.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/temp_dir.h"

namespace vantrel::packages::testing {

using Json = nlohmann::json;

// Passes every check when the files of write_package_files are there.
inline Json valid_manifest(std::string id = "dev.example.app") {
    Json manifest = Json::parse(R"({
        "manifestVersion": 1, "id": "", "name": "Example", "version": "1.2.3", "publisher": "Example Ltd",
        "engines": {"vantrel": "^1.0"}, "main": "./main.js",
        "contributes": {
            "viewContainers": [{"id": "box", "title": "Box", "location": "left", "icon": "vantrel:logo"}],
            "views": [{"id": "home", "title": "Home", "container": "box", "entry": "./index.html"}],
            "commands": [{"command": "refresh", "title": "Refresh",
                          "icon": {"light": "./light.svg", "dark": "./dark.svg"}}],
            "menus": {"view/title": [{"command": "refresh", "view": "home"}]}
        },
        "permissions": ["fs:readWrite"]
    })");
    manifest["id"] = std::move(id);
    return manifest;
}

// The files valid_manifest names, and the manifest text itself, in `package`.
inline void write_package(const std::filesystem::path& package, const std::string& manifest_text) {
    std::filesystem::create_directories(package);
    for (const char* name : {"main.js", "index.html", "light.svg", "dark.svg"})
        std::ofstream(package / name) << "x";
    std::ofstream(package / "vantrel.package.json", std::ios::binary) << manifest_text;
}

inline void write_package(const std::filesystem::path& package, const Json& manifest) {
    write_package(package, manifest.dump());
}

}  // namespace vantrel::packages::testing
