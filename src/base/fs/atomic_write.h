// Replacing a file safely: the bytes go to a temporary file in the same folder, are
// flushed to disk, and the temporary file is renamed over the target. A failure at
// any step leaves the old file as it was and removes the temporary file.
#pragma once

#include <expected>
#include <filesystem>
#include <string_view>
#include <sys/types.h>

#include "base/error.h"

namespace vantrel::fs {

struct AtomicWriteOptions {
    mode_t mode = 0644;             // permissions of a newly created file
    bool keep_existing_mode = true; // an existing target keeps its permissions
};

ErrorOr<void> write_file_atomically(const std::filesystem::path& target, std::string_view bytes,
                                    AtomicWriteOptions options = {});

// Which step of a replacement failed, for callers that word the two differently.
enum class AtomicWriteStep {
    write,    // making, filling or flushing the temporary file
    install,  // renaming it over the target
};
struct AtomicWriteFailure {
    AtomicWriteStep step;
    Error error;
};

// write_file_atomically, telling which step failed.
std::expected<void, AtomicWriteFailure> write_file_atomically_by_steps(const std::filesystem::path& target,
                                                                       std::string_view bytes,
                                                                       AtomicWriteOptions options = {});

}  // namespace vantrel::fs
