#include "sdk/blocking_task.h"
#include "sdk/secrets/handlers.h"
#include "sdk/secrets/secret_key.h"
#include "sdk/secrets/secrets_texts.h"

namespace vantrel::sdk::secrets::handlers {

boost::asio::awaitable<dispatch::Reply> reveal_system(dispatch::CommandCall, SecretKey args) {
    CO_TRY(validate_secret_key(args.key));
    // Still a task of the pool like its siblings, so that it fails the same way when the pool does.
    std::function<ErrorOr<json::Value>()> work = [] { return ErrorOr<json::Value>(json::Value(nullptr)); };
    co_return co_await run_blocking_task(texts::reveal_system_task_failed, std::move(work));
}

}  // namespace vantrel::sdk::secrets::handlers
