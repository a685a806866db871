/*
 * Replies with the user's data folder as JSON text. The home folder is checked first, so the
 * command fails without one before the data folder is even asked for.
 */
#include "base/paths/xdg.h"
#include "base/text/utf8.h"
#include "sdk/fs/handlers.h"
#include "sdk/texts.h"

namespace vantrel::sdk::fs::handlers {

dispatch::Reply data_local_path(const dispatch::CommandCall&, ApplicationOnly) {
    if (paths::home_dir().empty()) return make_error(std::string(texts::no_local_data_directory));
    const std::string path = paths::data_home().string();
    if (!text::is_valid_utf8(path)) return make_error(std::string(texts::data_path_not_utf8));
    return json::Value(path);
}

}  // namespace vantrel::sdk::fs::handlers
