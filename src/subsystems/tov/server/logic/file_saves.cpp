/*
 * Writes a request's content to a local file, either as indented JSON or as raw bytes. Both saves
 * decode the path, create its parent folders and then replace the file's contents; TRY returns at
 * the first error, so the later steps do not run.
 */
#include "subsystems/tov/server/logic/file_saves.h"

#include <filesystem>
#include <string>

#include "base/json/value.h"
#include "base/fs/file_replace.h"
#include "subsystems/tov/server/logic/request_path.h"

namespace vantrel::tov {

namespace {

std::string indented_json(const json::Value& value) {
    // With `replace`, invalid UTF-8 in a string becomes U+FFFD; the default strict handler would
    // throw.
    return value.dump(2, ' ', false, json::Value::error_handler_t::replace);
}

ErrorOr<std::string> raw_bytes(const json::Value& content) {
    // A string is written without JSON quotes or escapes, null gives an empty file, and arrays and
    // objects are refused.
    if (content.is_string()) return content.get<std::string>();
    if (content.is_number() || content.is_boolean()) return json::write(content);
    if (content.is_null()) return std::string();
    return make_error(std::string(kSaveRawUnsupported));
}

}  // namespace

ErrorOr<void> save_json_file(const IfsSave& request) {
    const std::filesystem::path path = TRY(decode_request_path(request.path));
    TRY(vantrel::fs::create_parent_folders(path));
    return vantrel::fs::replace_file_contents(path, indented_json(request.content));
}

ErrorOr<void> save_raw_file(const IfsSaveRaw& request) {
    const std::filesystem::path path = TRY(decode_request_path(request.path));
    TRY(vantrel::fs::create_parent_folders(path));
    const std::string bytes = TRY(raw_bytes(request.content));
    return vantrel::fs::replace_file_contents(path, bytes);
}

}  // namespace vantrel::tov
