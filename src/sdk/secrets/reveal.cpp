/*
 * Gives back the secret behind a protected reference. The handler validates the key, returns plain
 * text as it came, and requires the key inside the reference to equal the key asked for. The rest
 * runs as a blocking task, which reads either the application's own item or an entry of the shared
 * mount credentials.
 */
#include <memory>

#include "base/text/utf8.h"
#include "packages/registry/application_package_registry.h"
#include "sdk/blocking_task.h"
#include "sdk/secrets/handlers.h"
#include "sdk/secrets/mount_credentials.h"
#include "sdk/secrets/protected_reference.h"
#include "sdk/secrets/secret_key.h"
#include "sdk/secrets/secret_store.h"
#include "sdk/secrets/secrets_texts.h"

namespace vantrel::sdk::secrets::handlers {

namespace {

using Registry = packages::ApplicationPackageRegistry;

ErrorOr<json::Value> reveal_own_item(const RevealSecret& args) {
    auto secret = TRY(find_secret({args.application_id, args.key}));
    if (!secret) return make_error(texts::item_not_found());
    // The secret becomes a JSON string, which has to be valid UTF-8, while the keyring can hold
    // arbitrary bytes.
    if (!text::is_valid_utf8(*secret)) return make_error(std::string(texts::secret_not_utf8));
    return json::Value(std::move(*secret));
}

ErrorOr<json::Value> reveal_bundle_entry(const Registry& registry, const RevealSecret& args) {
    // Checked before the lookup, so other applications get the mismatch error without the shared
    // item being read.
    if (!TRY(is_system_mount_application(registry, args.application_id)))
        return make_error(std::string(texts::reference_application_mismatch));
    const auto bundle = TRY(find_secret(mount_credentials_item));
    if (!bundle) return make_error(texts::item_not_found());
    return json::Value(TRY(bundle_entry(*bundle, args.key)));
}

}  // namespace

boost::asio::awaitable<dispatch::Reply> reveal(dispatch::CommandCall call, RevealSecret args) {
    CO_TRY(validate_secret_key(args.key));
    const ProtectedReference reference = read_reference(args.protected_value);
    if (reference.kind == ReferenceKind::none) co_return json::Value(std::move(args.protected_value));
    const bool own_item = reference.kind == ReferenceKind::own_item;
    // named_key is a view into args.protected_value, so this comparison has to come before args is
    // moved into a task.
    if (reference.named_key != args.key)
        co_return make_error(std::string(own_item ? texts::reference_key_mismatch : texts::reference_application_mismatch));

    std::function<ErrorOr<json::Value>()> work;
    if (own_item) {
        work = [args = std::move(args)] { return reveal_own_item(args); };
    } else {
        // The task shares ownership of the registry, which keeps it alive while the pool thread
        // uses it.
        std::shared_ptr<const Registry> registry = CO_TRY(call.service<Registry>("ApplicationPackageRegistry"));
        work = [registry = std::move(registry), args = std::move(args)] { return reveal_bundle_entry(*registry, args); };
    }
    co_return co_await run_blocking_task(texts::reveal_task_failed, std::move(work));
}

}  // namespace vantrel::sdk::secrets::handlers
