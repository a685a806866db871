/*
 * Carries a page's request to open something from script to desktop: the page interface invokes
 * the command, the argument table turns its JSON into OpenArgs, and the handler passes the path to
 * the opener. The row table ties the command's name to the handler and to the windows that may
 * call it.
 */
#include "main/shell_plugin.h"

#include <optional>
#include <string>
#include <tuple>

#include <boost/asio/awaitable.hpp>

#include "base/json/call_arguments.h"
#include "shell/dispatch/command_row.h"
#include "main/client_capability.h"
#include "runtime/spawn/opener.h"

namespace vantrel::client {

// The handler coroutine takes this by value, so its frame owns the strings for as long as it runs.
struct OpenArgs {
    std::string path;
    std::optional<std::string> with;
};

}  // namespace vantrel::client

// A specialisation must be declared in a namespace that encloses its template, hence the break in
// vantrel::client, and it must come before the row below that makes use of it.
template <>
struct vantrel::json::Arguments<vantrel::client::OpenArgs> {
    using Args = client::OpenArgs;
    static constexpr auto fields = std::make_tuple(required("path", &Args::path), optional("with", &Args::with));
};

namespace vantrel::client {
namespace {

constexpr dispatch::CallerRule capability_pages{capability_windows};

// Starting the opener forks: a task, never the main thread.
boost::asio::awaitable<dispatch::Reply> open_with_default(dispatch::CommandCall call, OpenArgs args) {
    // Only the default application opens things here; no program is named by a page.
    if (args.with) co_return make_error("command shell|open: opening with a named program is not supported");
    // A failure to open goes back as the command's error; success has nothing to tell and answers
    // null.
    CO_TRY(process::open_with_default_application(args.path));
    co_return json::OrderedValue(nullptr);
}

constexpr dispatch::CommandRow rows[] = {
    dispatch::command<&open_with_default>("shell|open", capability_pages),
};

// `open` turns its path into a string and sends a left-out second argument as null: open("/tmp/a")
// sends path "/tmp/a" and with null.
constexpr std::string_view page_interface = R"js((function () {
  'use strict';
  const api = window.__VANTREL__;
  if (window.top !== window || location.protocol !== 'vantrel-app:' || !api || window.__VANTREL_SHELL__) return;
  const invoke = api.core.invoke;
  const shell = Object.freeze({
    open: function (path, openWith) {
      return invoke('shell|open', { path: String(path), with: openWith === undefined ? null : openWith });
    },
    Command: Object.freeze({
      execute: function (program, args, options) {
        return invoke('shell|execute', { program: program, args: args || [], options: options || {} });
      },
      spawn: function (program, args, options) {
        return invoke('shell|spawn', { program: program, args: args || [], options: options || {} });
      },
      write: function (pid, buffer) { return invoke('shell|stdin_write', { pid: pid, buffer: buffer }); },
      kill: function (pid) { return invoke('shell|kill', { pid: pid }); },
    }),
  });
  Object.defineProperty(window, '__VANTREL_SHELL__', { value: shell, enumerable: true });
})();
)js";

}  // namespace

std::span<const dispatch::CommandRow> shell_plugin_commands() { return rows; }

std::string_view shell_page_script() { return page_interface; }

}  // namespace vantrel::client
