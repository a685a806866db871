// The texts of the storage commands ("{}" stands for the system's or the JSON reader's text).
#pragma once

#include <string_view>

namespace vantrel::sdk::storage::texts {

// Error texts shared by the storage code, some fixed and some with one "{}" for a cause. The key
// check and the path function return the first three; the creation text is formatted through
// fmt::runtime, so a wrong placeholder there shows only at run time.
inline constexpr std::string_view invalid_key = "invalid application storage key";
inline constexpr std::string_view no_data_directory = "the operating system did not provide a local data directory";
inline constexpr std::string_view could_not_create = "could not create application storage: {}";
inline constexpr std::string_view could_not_read = "could not read application storage: {}";
inline constexpr std::string_view invalid_json = "invalid application storage JSON: {}";
inline constexpr std::string_view could_not_write = "could not write application storage: {}";
inline constexpr std::string_view could_not_install = "could not install application storage: {}";
inline constexpr std::string_view task_failed = "application storage task failed: {}";

}  // namespace vantrel::sdk::storage::texts
