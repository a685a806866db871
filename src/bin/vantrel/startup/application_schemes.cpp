/*
 * Registers two URL schemes on the shell's builder, one for application packages and one for local
 * files, and gives each its request handler. The asset handler and the managed LocalAssetScope
 * share one scope object, so a folder allowed later through the managed service counts for the
 * asset scheme's requests too.
 */
#include "bin/vantrel/startup/application_schemes.h"

#include "base/paths/xdg.h"
#include "packages/application/local_asset_scope.h"
#include "packages/application/protocol/ui_request.h"
#include "sdk/window/application_window_service.h"
#include "shell/schemes/asset_protocol.h"
#include "shell/schemes/blocking_scheme_handler.h"
#include "vantrel_ui_asset_table.h"

namespace vantrel::startup {

namespace {

constexpr std::string_view application_ui_scheme = "vantrel-ui";

class ShellLocalAssetScope final : public packages::LocalAssetScope {
public:
    explicit ShellLocalAssetScope(std::shared_ptr<shell::AssetProtocolScope> scope) : scope_(std::move(scope)) {}
    ErrorOr<void> allow_directory(const std::filesystem::path& folder) override {
        return scope_->allow_directory(folder);
    }
    ErrorOr<void> allow_application_directory(const std::filesystem::path& folder,
                                              std::string_view application_id) override {
        // The id goes along with the folder, whereas `allow_directory` above names no application.
        return scope_->allow_directory(folder, std::string(application_id));
    }

private:
    std::shared_ptr<shell::AssetProtocolScope> scope_;
};

// The SDK modules are part of the embedded build of the program's pages, under "/sdk/".
std::optional<std::string> built_sdk_module(std::string_view name) {
    return vantrel_ui_asset_table().find("/sdk/" + std::string(name));
}

// The application whose window a webview belongs to: a window's only webview carries the
// window's label, a framed window's entry webview that label behind "content-".
std::string window_application(const shell::AppHandle& app, const std::string& webview_label) {
    const auto windows = app.state<sdk::window::ApplicationWindowService>();
    // Without the window service no owner can be looked up; the empty string stands for "no
    // application", as it does below for a window without an owner.
    if (!windows) return {};
    constexpr std::string_view content_prefix = "content-";
    const std::string_view label = webview_label;
    // For example "content-notes" gives "notes", while "notes" has no prefix and is used as it is.
    const std::string_view window = label.starts_with(content_prefix) ? label.substr(content_prefix.size()) : label;
    return windows->window_owner(window).value_or(std::string());
}

}  // namespace

void register_application_schemes(shell::Builder& builder,
                                  std::shared_ptr<const packages::ApplicationPackageRegistry> registry) {
    // The lambda holds its own shared pointer, so the registry lives as long as the handler that
    // reads it.
    auto serve_ui = [registry](const shell::SchemeRequest& request) {
        return packages::serve_application_ui_request({*registry, built_sdk_module}, request);
    };
    builder.register_asynchronous_uri_scheme(std::string(application_ui_scheme),
                                             shell::answered_on_blocking_pool(std::move(serve_ui)));

    auto scope = std::make_shared<shell::AssetProtocolScope>(paths::home_dir());
    builder.register_asynchronous_uri_scheme(std::string(shell::asset_protocol_scheme),
                                             shell::asset_protocol_handler(scope, window_application));
    // Wraps the scope the handler above was given; a second AssetProtocolScope here would take
    // folders that the handler never sees.
    builder.manage<packages::LocalAssetScope>(std::make_shared<ShellLocalAssetScope>(scope));
}

}  // namespace vantrel::startup
