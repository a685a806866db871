// The client's whole configuration: the server address the main window shows, the title, the
// release text and the maximise flag. One instance, behind a lock, is shared by the set-up step
// and the page commands; each takes the lock only to copy or store one field.
#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

#include "base/error.h"

namespace vantrel::client {

struct Config {
    std::string url;
    std::string title;
    std::string version;
    bool maximized = false;
    friend bool operator==(const Config&, const Config&) = default;
};

// The managed state of the program.
class SharedConfig {
public:
    template <class Change>
    void update(Change change) {
        std::lock_guard lock(mutex_);
        change(config_);
    }
    template <class Read>
    auto read(Read field) const {
        std::lock_guard lock(mutex_);
        return field(config_);
    }

private:
    mutable std::mutex mutex_;
    Config config_;
};

// A Config in its JSON form: "url" (string) and "maximized" (boolean) required, "title" and
// "version" optional strings; other keys skipped; a key twice, a value of the wrong type or
// anything but white space after the object makes it invalid.
ErrorOr<Config> parse_client_config(std::string_view text);

// "../share/vantrel-client" from the folder of the running executable, resolved; it must exist.
ErrorOr<std::filesystem::path> resource_folder();

// The "url" of "bin/config.json" in `resources`, read anew on every call.
ErrorOr<std::string> fallback_url(const std::filesystem::path& resources);

}  // namespace vantrel::client
