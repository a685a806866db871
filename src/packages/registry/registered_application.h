// One application that the last discovery accepted, as the registry keeps it.
#pragma once

#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

namespace vantrel::packages {

struct RegisteredApplication {
    std::string name;                          // the manifest's "name"
    std::filesystem::path package_directory;   // canonical; bounds the package's assets and executables
    std::filesystem::path root_directory;      // canonical folder of the main script; base of relative SDK paths
    std::vector<std::string> permissions;      // the manifest's "permissions", in manifest order
};

// Application id -> its entry; ids are compared as exact bytes.
using RegistryTable = std::unordered_map<std::string, RegisteredApplication>;

}  // namespace vantrel::packages
