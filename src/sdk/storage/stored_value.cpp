#include "sdk/storage/stored_value.h"

#include <sys/stat.h>

#include <fmt/format.h>

#include "base/fs/atomic_write.h"
#include "base/fs/read_file.h"
#include "base/json/node.h"
#include "sdk/storage/storage_texts.h"

namespace vantrel::sdk::storage {

namespace {

std::unexpected<Error> failure(std::string_view text, std::string_view cause) {
    return make_error(fmt::format(fmt::runtime(text), cause));
}

bool is_regular_file_at(const std::filesystem::path& file) {
    struct stat status {};
    return ::stat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

std::string stored_text(const json::Value& value) {
    return value.dump(2, ' ', false, json::Value::error_handler_t::replace);
}

ErrorOr<json::Value> read_stored_value(const std::filesystem::path& file) {
    if (!is_regular_file_at(file)) return json::Value();
    const auto bytes = vantrel::fs::read_file(file);
    if (!bytes) return failure(texts::could_not_read, bytes.error().message);
    const auto node = json::parse(*bytes);
    if (!node) return failure(texts::invalid_json, node.error().message);
    return node->to_value();
}

ErrorOr<void> write_stored_value(const std::filesystem::path& file, const json::Value& value) {
    const auto written = vantrel::fs::write_file_atomically_by_steps(file, stored_text(value));
    if (written) return {};
    const bool at_rename = written.error().step == vantrel::fs::AtomicWriteStep::install;
    return failure(at_rename ? texts::could_not_install : texts::could_not_write, written.error().error.message);
}

}  // namespace vantrel::sdk::storage
