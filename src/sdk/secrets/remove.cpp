/*
 * Deletes one secret of an application: the key is validated first, then the blocking keyring call
 * runs as a pool task.
 */
#include "sdk/blocking_task.h"
#include "sdk/secrets/handlers.h"
#include "sdk/secrets/secret_key.h"
#include "sdk/secrets/secret_store.h"
#include "sdk/secrets/secrets_texts.h"

namespace vantrel::sdk::secrets::handlers {

boost::asio::awaitable<dispatch::Reply> remove(dispatch::CommandCall, SecretKey args) {
    CO_TRY(validate_secret_key(args.key));
    // The task owns args, so the strings it names the item with outlive the call.
    std::function<ErrorOr<json::Value>()> work = [args = std::move(args)]() -> ErrorOr<json::Value> {
        TRY(delete_secret({args.application_id, args.key}));
        return json::Value(nullptr);
    };
    co_return co_await run_blocking_task(texts::remove_task_failed, std::move(work));
}

}  // namespace vantrel::sdk::secrets::handlers
