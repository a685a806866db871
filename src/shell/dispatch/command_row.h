// One row of the native command table: the command's name, which pages may call it, the
// permission it needs, the reader of its arguments, and its handler, run inline or as a task.
//
// An area declares its handlers, each taking the call and (if it has any) a struct of its
// arguments described with json::Arguments; the row takes the rest from the handler's type:
//
//   Reply show_notification(const CommandCall& call, ShowNotification args);
//   boost::asio::awaitable<Reply> main_ready(CommandCall call);
//   void popup(const CommandCall& call, Popup args);  // answers through call.responder()
//
//   constexpr CommandRow rows[] = {
//       command<&show_notification>("application_notification_show", sdk::callers,
//                                   Permission{"notification:show"}),
//       command<&main_ready>("main_ready", own_window),
//   };
//
// The dispatcher checks the caller first; the row then reads the arguments, checks the
// permission of the application they name, and runs the handler. The handler's reply or
// failure text is the call's answer.
#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

#include <boost/asio/awaitable.hpp>

#include "base/error.h"
#include "base/json/call_arguments.h"
#include "base/json/value.h"
#include "shell/dispatch/command_call.h"

namespace vantrel::dispatch {

// Which pages may call a command.
struct CallerRule {
    // The labels of the webviews that may call it; others are refused with `refusal`.
    std::span<const std::string_view> webviews;
    // The command acts on the calling window: the caller must be its window's only webview.
    bool takes_window = false;
    // The text that refuses any other webview, where the command has one of its own
    // ("Application management is only available in the shell"); empty: the dispatcher's
    // "command <c> is not available to this page".
    std::string_view refusal = {};
    // Any webview may call it: the shell's command access admitted the call before it came
    // here (the shell's own "<area>|<name>" commands).
    bool any_webview = false;
};

// A permission that the application named by the call's "applicationId" must hold.
struct Permission {
    std::string_view name;  // empty: none
};

// Arguments that name the application a call is made for.
template <class Args>
concept NamesApplication = requires(const Args& args) {
    { args.application_id } -> std::convertible_to<std::string_view>;
};

enum class Runs : std::uint8_t {
    inline_on_call,  // answered before the dispatcher returns
    as_task,         // answered by a task on the environment's executor
};

struct CommandRow;

// Reads the arguments, checks the permission, and runs the handler, which answers the call.
using StartCommand = void (*)(const CommandRow& row, CommandCall call);

struct CommandRow {
    std::string_view name;
    CallerRule callers;
    Permission permission;
    Runs runs;
    StartCommand start;
};

// Objects keep their members in the order the handler wrote them; a json::Value converts
// implicitly, with its members sorted.
using Reply = ErrorOr<json::OrderedValue>;

namespace detail {

void answer(CallResponder& responder, Reply reply);
ErrorOr<void> check_permission(const CommandCall& call, std::string_view application_id, Permission permission);
void start_task(const boost::asio::any_io_executor& executor, boost::asio::awaitable<void> task);

// The argument struct and the way of running, from the handler's type.
template <class Handler>
struct HandlerShape;
template <class A>
struct HandlerShape<Reply (*)(const CommandCall&, A)> {
    using Args = std::remove_cvref_t<A>;
    static constexpr bool takes_arguments = true;
    static constexpr Runs runs = Runs::inline_on_call;
};
// A handler that answers through the call's responder, now or later.
template <class A>
struct HandlerShape<void (*)(const CommandCall&, A)> {
    using Args = std::remove_cvref_t<A>;
    static constexpr bool takes_arguments = true;
    static constexpr Runs runs = Runs::inline_on_call;
};
template <>
struct HandlerShape<void (*)(const CommandCall&)> {
    using Args = json::NoArguments;
    static constexpr bool takes_arguments = false;
    static constexpr Runs runs = Runs::inline_on_call;
};
template <>
struct HandlerShape<Reply (*)(const CommandCall&)> {
    using Args = json::NoArguments;
    static constexpr bool takes_arguments = false;
    static constexpr Runs runs = Runs::inline_on_call;
};
template <class A>
struct HandlerShape<boost::asio::awaitable<Reply> (*)(CommandCall, A)> {
    using Args = A;
    static constexpr bool takes_arguments = true;
    static constexpr Runs runs = Runs::as_task;
};
template <>
struct HandlerShape<boost::asio::awaitable<Reply> (*)(CommandCall)> {
    using Args = json::NoArguments;
    static constexpr bool takes_arguments = false;
    static constexpr Runs runs = Runs::as_task;
};

template <auto handler>
using Shape = HandlerShape<decltype(handler)>;
template <auto handler>
using ArgsOf = typename Shape<handler>::Args;

// The handler's reply, or for a task the awaitable of it.
template <auto handler>
auto invoke(CommandCall& call, ArgsOf<handler>& args) {
    if constexpr (Shape<handler>::runs == Runs::as_task) {
        if constexpr (Shape<handler>::takes_arguments) {
            return handler(std::move(call), std::move(args));
        } else {
            return handler(std::move(call));
        }
    } else {
        if constexpr (Shape<handler>::takes_arguments) {
            return handler(call, std::move(args));
        } else {
            return handler(call);
        }
    }
}

template <auto handler>
boost::asio::awaitable<void> run_task(CommandCall call, ArgsOf<handler> args) {
    const auto responder = call.responder();
    Reply reply = co_await invoke<handler>(call, args);
    answer(*responder, std::move(reply));
}

template <auto handler>
void start(const CommandRow& row, CommandCall call) {
    using Args = ArgsOf<handler>;
    const auto& responder = call.responder();
    auto args = json::read_arguments<Args>(call.command(), call.take_arguments());
    if (!args) return responder->reject(std::move(args.error().message));
    if constexpr (NamesApplication<Args>) {
        if (!row.permission.name.empty()) {
            auto granted = check_permission(call, args->application_id, row.permission);
            if (!granted) return responder->reject(std::move(granted.error().message));
        }
    }
    if constexpr (Shape<handler>::runs == Runs::as_task) {
        const auto executor = call.executor();
        start_task(executor, run_task<handler>(std::move(call), std::move(*args)));
    } else if constexpr (std::is_void_v<decltype(invoke<handler>(call, *args))>) {
        invoke<handler>(call, *args);
    } else {
        answer(*responder, invoke<handler>(call, *args));
    }
}

}  // namespace detail

// A row whose handler is `handler`: "inline" or "task" and the argument struct follow from
// its type.
template <auto handler>
constexpr CommandRow command(std::string_view name, CallerRule callers) {
    return CommandRow{name, callers, Permission{}, detail::Shape<handler>::runs,
                      &detail::start<handler>};
}

// The same for a command that needs a permission of the application its arguments name.
template <auto handler>
    requires NamesApplication<detail::ArgsOf<handler>>
constexpr CommandRow command(std::string_view name, CallerRule callers, Permission permission) {
    return CommandRow{name, callers, permission, detail::Shape<handler>::runs,
                      &detail::start<handler>};
}

}  // namespace vantrel::dispatch
