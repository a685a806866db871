/*
 * Launches an executable from an application's package. The handler resolves the program through
 * the registry and validates the environment before it chooses a path. A detached launch runs as a
 * blocking task whose text reply is parsed as JSON. A supervised one goes to the process service,
 * together with an emitter that forwards event payloads to the "main" page, and answers with the
 * new id.
 */
#include <nlohmann/json.hpp>

#include "base/json/node.h"
#include "shell/dispatch/page_events.h"
#include "packages/registry/application_executable.h"
#include "packages/registry/application_package_registry.h"
#include "sdk/blocking_task.h"
#include "sdk/process/application_process_service.h"
#include "sdk/process/handlers.h"
#include "sdk/process/process_texts.h"
#include "system/supervision/detached_launch.h"

namespace vantrel::sdk::process::handlers {

namespace {

using Environment = std::vector<std::pair<std::string, std::string>>;

boost::asio::awaitable<dispatch::Reply> run_detached(std::filesystem::path program, std::vector<std::string> args,
                                                     Environment env) {
    // The task owns the program, arguments and environment, since it runs on another thread than
    // this coroutine.
    auto launch = [program = std::move(program), args = std::move(args), env = std::move(env)] {
        return system::spawn_application_executable(program, args, env);
    };
    auto reply_or = co_await run_blocking_task<std::string>(texts::launch_task_failed, std::move(launch));
    auto reply = CO_TRY(std::move(reply_or));
    auto parsed = CO_TRY(json::parse(reply));
    co_return json::to_ordered(std::move(parsed).to_value());
}

}  // namespace

boost::asio::awaitable<dispatch::Reply> run(dispatch::CommandCall call, RunArgs args) {
    auto registry = CO_TRY(call.service<packages::ApplicationPackageRegistry>("ApplicationPackageRegistry"));
    auto program = CO_TRY(packages::resolve_application_executable(*registry, args.application_id, args.request.file));
    CO_TRY(validate_process_env(args.request.env));
    Environment env(args.request.env.begin(), args.request.env.end());
    // Branches before the process service is looked up, so a detached launch doesn't depend on
    // that service and gets no event emitter.
    if (args.request.detached)
        co_return co_await run_detached(std::move(program), std::move(args.request.args), std::move(env));

    auto service = CO_TRY(call.service<ApplicationProcessService>("ApplicationProcessService"));
    // Events of a process nobody can hear of are dropped.
    ProcessEventEmitter emit = [events = call.find_service<dispatch::PageEvents>()](std::string payload,
                                                                                    dispatch::EventTaken taken) {
        // Even a dropped payload calls taken, so its sender still gets the signal that the event
        // is done with.
        if (!events) {
            if (taken) taken();
            return;
        }
        (void)events->emit_json_to("main", "application://process", std::move(payload), std::move(taken));
    };
    // The application id goes along so that the service can tie the process to its owner.
    ProcessLaunch launch{args.application_id, std::move(program), std::move(args.request.args), std::move(env)};
    auto id_or = co_await service->run(std::move(launch), std::move(emit));
    auto id = CO_TRY(std::move(id_or));
    json::OrderedValue reply = json::OrderedValue::object();
    reply["detached"] = false;
    reply["id"] = id;
    co_return reply;
}

}  // namespace vantrel::sdk::process::handlers
