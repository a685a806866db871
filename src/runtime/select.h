// Waiting for the first of several operations, without losing what the others got.
//
//   auto r = co_await rt::select(requests.async_receive(asio::deferred),
//                                shutdown.async_receive(asio::deferred));
//   for (std::size_t i : r.ready) { ... }   // r.index == r.ready.front()
//   if (auto& request = r.get<0>()) {
//       auto& [ec, message] = *request;     // the operation's completion arguments
//   }
//
// The operations (deferred operations, or anything parallel_group accepts) start
// together on the awaiting coroutine's executor. When the first completes, the
// others are cancelled and select waits for all of them to finish.
//
// The result:
//   - results: one std::optional per operation, in argument order, holding the
//     operation's completion arguments as a std::tuple when the operation
//     completed, and empty when it ended by the cancellation (an operation_aborted
//     first argument).
//   - ready: the indexes of every operation that completed, in random order, so no
//     operation is favoured when several were ready at once.
//   - index: ready.front(), the one to handle first.
// Handle every entry of `ready`: a message received by a second operation is
// delivered here and nowhere else.
//
// Only pass operations whose cancellation takes nothing (the runtime's receives and
// waits are such). A read on a socket or a Beast stream is not: give it a reader
// task that feeds a channel, and select over the channel.
//
// When the awaiting coroutine is cancelled, every operation is cancelled; if none of
// them had completed, select throws operation_aborted like any cancelled wait.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <random>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/experimental/parallel_group.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/system/error_code.hpp>
#include <boost/system/system_error.hpp>

namespace vantrel::rt {

namespace asio = boost::asio;

template <class... Results>
struct SelectResult {
    std::size_t index = 0;
    std::vector<std::size_t> ready;
    std::tuple<std::optional<Results>...> results;

    template <std::size_t I>
    auto& get() noexcept {
        return std::get<I>(results);
    }
    template <std::size_t I>
    const auto& get() const noexcept {
        return std::get<I>(results);
    }
};

namespace detail {

template <class Signature>
struct SignatureArgs;

template <class... Args>
struct SignatureArgs<void(Args...)> {
    using Tuple = std::tuple<std::decay_t<Args>...>;
    static constexpr std::size_t size = sizeof...(Args);
};

template <class Op>
using OpSignature = asio::completion_signature_of_t<Op>;

template <class Op>
using OpResult = typename SignatureArgs<OpSignature<Op>>::Tuple;

// Gives an operation the awaiting coroutine's executor, so that the group completes
// it and delivers its cancellation there.
template <class Op, class Executor>
class OnExecutor {
public:
    using executor_type = Executor;

    OnExecutor(Op op, Executor executor) : op_(std::move(op)), executor_(std::move(executor)) {}

    executor_type get_executor() const noexcept { return executor_; }

    template <class Token>
    auto operator()(Token&& token) && {
        return std::move(op_)(std::forward<Token>(token));
    }

private:
    Op op_;
    Executor executor_;
};

template <class Tuple>
bool ended_by_cancellation(const Tuple& args) {
    if constexpr (std::tuple_size_v<Tuple> > 0 &&
                  std::is_same_v<std::tuple_element_t<0, Tuple>, boost::system::error_code>) {
        return std::get<0>(args) == asio::error::operation_aborted;
    } else {
        return false;
    }
}

template <std::size_t Offset, class Flat, std::size_t... I>
auto slice(Flat& flat, std::index_sequence<I...>) {
    return std::make_tuple(std::move(std::get<Offset + I>(flat))...);
}

template <class... Ops>
constexpr std::array<std::size_t, sizeof...(Ops)> argument_offsets() {
    std::array<std::size_t, sizeof...(Ops)> sizes{SignatureArgs<OpSignature<Ops>>::size...};
    std::array<std::size_t, sizeof...(Ops)> offsets{};
    std::size_t next = 1;  // the group's completion order comes first
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        offsets[i] = next;
        next += sizes[i];
    }
    return offsets;
}

// The ready indexes in a random order, so that no source is always served first.
inline std::vector<std::size_t> shuffled(std::vector<std::size_t> indexes) {
    thread_local std::minstd_rand generator{std::random_device{}()};
    std::shuffle(indexes.begin(), indexes.end(), generator);
    return indexes;
}

template <class... Ops, class Flat, std::size_t... I>
SelectResult<OpResult<Ops>...> regroup(Flat& flat, std::index_sequence<I...>) {
    constexpr auto offsets = argument_offsets<Ops...>();
    SelectResult<OpResult<Ops>...> result;
    std::vector<std::size_t> completed;
    (
        [&] {
            auto args = slice<offsets[I]>(
                flat, std::make_index_sequence<SignatureArgs<OpSignature<Ops>>::size>());
            if (!ended_by_cancellation(args)) {
                std::get<I>(result.results).emplace(std::move(args));
                completed.push_back(I);
            }
        }(),
        ...);
    result.ready = shuffled(std::move(completed));
    if (!result.ready.empty()) result.index = result.ready.front();
    return result;
}

}  // namespace detail

template <class... Ops>
    requires(sizeof...(Ops) >= 2)
asio::awaitable<SelectResult<detail::OpResult<Ops>...>> select(Ops... ops) {
    auto executor = co_await asio::this_coro::executor;
    using Executor = decltype(executor);
    auto flat = co_await asio::experimental::make_parallel_group(
                    detail::OnExecutor<Ops, Executor>(std::move(ops), executor)...)
                    .async_wait(asio::experimental::wait_for_one(), asio::use_awaitable);
    auto result = detail::regroup<Ops...>(flat, std::index_sequence_for<Ops...>());
    if (result.ready.empty()) throw boost::system::system_error(asio::error::operation_aborted, "select");
    co_return result;
}

}  // namespace vantrel::rt
