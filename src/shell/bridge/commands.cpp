// The application's own facts, "app|version", "app|name" and "app|identifier", and the URL
// opener: "opener|open_url" {url}, within the scopes that admitted the call, and
// "opener|reveal_item_in_dir" {path}, which opens the folder that holds the path.
#include "shell/bridge/commands.h"

#include <filesystem>
#include <string>

#include "base/json/call_arguments.h"
#include "base/json/value.h"
#include "runtime/blocking.h"
#include "runtime/runtime.h"
#include "runtime/spawn/opener.h"
#include "shell/access/url_scope.h"
#include "shell/shell_texts.h"

namespace vantrel::shell::detail {
namespace {

// The arguments of "opener|open_url", filled before open_url runs.
struct OpenUrl {
    std::string url;
};

struct RevealItem {
    std::string path;
};

}  // namespace
}  // namespace vantrel::shell::detail

// Binds the page's "url" to the field of OpenUrl. It stands outside the anonymous namespace
// because a specialization must be declared in a namespace that encloses its template.
template <>
struct vantrel::json::Arguments<vantrel::shell::detail::OpenUrl> {
    static constexpr auto fields = std::make_tuple(required("url", &vantrel::shell::detail::OpenUrl::url));
};

template <>
struct vantrel::json::Arguments<vantrel::shell::detail::RevealItem> {
    static constexpr auto fields = std::make_tuple(required("path", &vantrel::shell::detail::RevealItem::path));
};

namespace vantrel::shell::detail {
namespace {

// One body for the three "app|..." rows: `fact` is a pointer to member fixed at compile time, so
// each row is its own function reading its own field. When the service can't be had, TRY returns
// that error as the reply.
template <std::string AppConfig::*fact>
dispatch::Reply app_fact(const dispatch::CommandCall& call) {
    const auto shell = TRY(call.service<ShellCommandServices>("shell"));
    return json::OrderedValue(shell->config.*fact);
}

// Starting the opener forks; it runs on the blocking pool and answers from there.
void open_target(const dispatch::CommandCall& call, std::string target) {
    // The function returns nothing, so a missing service can't be passed up as an error and is
    // rejected here.
    const auto shell = call.service<ShellCommandServices>("shell");
    if (!shell) return call.responder()->reject(shell.error().message);
    // The task owns its target and a share of the responder and never touches `call`, which may be
    // gone when the pool runs it.
    auto open = [responder = call.responder(), target = std::move(target)] {
        auto opened = process::open_with_default_application(target);
        if (opened) {
            responder->resolve(nullptr);
        } else {
            responder->reject(opened.error().message);
        }
    };
    rt::run_blocking_detached(std::move(open), (*shell)->runtime.blocking_executor());
}

void open_url(const dispatch::CommandCall& call, OpenUrl args) {
    // The check comes before the move, as both the check and the refusal text read the URL.
    if (!url_admitted(args.url, call.scopes())) return call.responder()->reject(texts::not_allowed_to_open_url(args.url));
    open_target(call, std::move(args.url));
}

void reveal_item_in_dir(const dispatch::CommandCall& call, RevealItem args) {
    // "/home/a/notes.txt" gives "/home/a". A bare "notes.txt" has no parent and gives an empty
    // text, which becomes "." below, the current directory.
    std::string folder = std::filesystem::path(args.path).parent_path().string();
    if (folder.empty()) folder = ".";
    open_target(call, std::move(folder));
}

using dispatch::command;

// Static storage: app_commands() hands out a view of these rows, not a copy, so they must last as
// long as the table that uses them.
constexpr dispatch::CommandRow rows[] = {
    command<&app_fact<&AppConfig::version>>("app|version", admitted_pages),
    command<&app_fact<&AppConfig::product_name>>("app|name", admitted_pages),
    command<&app_fact<&AppConfig::identifier>>("app|identifier", admitted_pages),
    command<&open_url>("opener|open_url", admitted_pages),
    command<&reveal_item_in_dir>("opener|reveal_item_in_dir", admitted_pages),
};

}  // namespace

std::span<const dispatch::CommandRow> app_commands() { return rows; }

}  // namespace vantrel::shell::detail

namespace vantrel::shell {

// The vector holds views only; the rows stay with their areas.
std::vector<std::span<const dispatch::CommandRow>> shell_command_areas() {
    return {detail::event_commands(), detail::window_commands(), detail::app_commands(), detail::menu_commands()};
}

}  // namespace vantrel::shell
