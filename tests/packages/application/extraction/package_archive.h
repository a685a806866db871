// Package archives for the extraction tests: the entries of a package that discovery accepts,
// each compressed with the method asked for, and the archive written to a file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/zip/zip_builder.h"
#include "packages/manifest/manifest_texts.h"
#include "packages/package_fixture.h"

namespace vantrel::packages::testing {

using zip::testing::TestEntry;

// The manifest and the files it names (see package_fixture.h), all with `method`.
inline std::vector<TestEntry> package_entries(std::uint16_t method = 8, const std::string& id = "dev.example.app") {
    std::vector<TestEntry> entries{{.name = std::string(texts::manifest_file_name),
                                    .contents = valid_manifest(id).dump(),
                                    .method = method}};
    for (const char* name : {"main.js", "index.html", "light.svg", "dark.svg"})
        entries.push_back({.name = name, .contents = std::string("contents of ") + name, .method = method});
    return entries;
}

inline std::filesystem::path write_archive(const std::filesystem::path& path, const std::vector<TestEntry>& entries,
                                           const zip::testing::ArchiveShape& shape = {}) {
    std::filesystem::create_directories(path.parent_path());
    zip::testing::write_bytes(path, zip::testing::build_zip(entries, shape));
    return path;
}

}  // namespace vantrel::packages::testing
