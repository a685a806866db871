// Where an application's stored values live: one file per key in a folder of the application's
// own, "$XDG_DATA_HOME/Vantrel/application-data/<application id>/<key>.json". The folder is kept
// when the application is removed, so a new installation finds its values again.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/error.h"

namespace vantrel::sdk::storage {

// A key is 1 to 80 bytes, each an ASCII letter or digit, "_" or "-"; anything else fails with
// "invalid application storage key".
ErrorOr<void> check_storage_key(std::string_view key);

// The key's file, after creating the application's folder and the missing ones above it (0777
// less the umask). Fails with "the operating system did not provide a local data directory"
// when the user has no home folder, "could not create application storage: <error>" when the
// folder cannot be made. The key must have passed check_storage_key.
ErrorOr<std::filesystem::path> application_storage_file(std::string_view application_id, std::string_view key);

}  // namespace vantrel::sdk::storage
