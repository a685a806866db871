/*
 * Turns one dialog command into one panel and one reply. The converted request goes to the
 * FileDialogs service, and a oneshot channel carries the choice from the panel's callback back to
 * the suspended coroutine. Who still owns the sender decides whether that wait can end without a
 * choice.
 */
#include <filesystem>
#include <memory>
#include <vector>

#include "runtime/oneshot.h"
#include "sdk/dialog/file_dialogs.h"
#include "sdk/dialog/handlers.h"
#include "shell/shell_texts.h"

namespace vantrel::sdk::dialog::handlers {

namespace {

using Chosen = std::vector<std::filesystem::path>;

json::Value chosen_reply(const Chosen& chosen) {
    if (chosen.empty()) return json::Value(nullptr);
    // A single chosen path still comes as a list of one.
    json::Value paths = json::Value::array();
    for (const auto& path : chosen) paths.push_back(path.string());
    return paths;
}

}  // namespace

boost::asio::awaitable<dispatch::Reply> open(dispatch::CommandCall call, OpenDialog args) {
    auto request = CO_TRY(chooser_request(args.request));
    auto dialogs = CO_TRY(call.service<FileDialogs>("file dialogs"));

    // The panel answers on the main loop; this task waits for that answer without a thread.
    auto [sender, receiver] = rt::oneshot<Chosen>();
    auto answer = std::make_shared<rt::OneshotSender<Chosen>>(std::move(sender));
    auto on_chosen = [answer](Chosen chosen) { answer->send(std::move(chosen)); };
    if (!dialogs->show(call.window(), std::move(request), std::move(on_chosen)))
        co_return make_error(std::string(shell::texts::loop_ended));
    // Leaves the sender to the callback, so that a callback dropped uncalled ends the wait below
    // with no value instead of leaving it pending.
    answer.reset();
    const auto chosen = co_await receiver.receive();
    if (!chosen) co_return make_error(std::string(shell::texts::loop_ended));
    co_return chosen_reply(*chosen);
}

}  // namespace vantrel::sdk::dialog::handlers
