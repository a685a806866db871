// A shell command's outcome as its page's answer: the error's text, or the value (null for none).
#pragma once

#include <type_traits>

#include "base/error.h"
#include "shell/invocation.h"

namespace vantrel::shell::detail {

template <class T>
void answer(const Invocation& call, const ErrorOr<T>& result) {
    if (!result) {
        call.responder.reject(result.error().message);
    } else if constexpr (std::is_void_v<T>) {
        call.responder.resolve(nullptr);
    } else {
        call.responder.resolve(*result);
    }
}

}  // namespace vantrel::shell::detail
