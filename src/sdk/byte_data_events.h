// The events that carry a child's bytes (a process's "stdout" and "stderr", a terminal's
// "data"): the members before "data" are written once, and each chunk's bytes straight into
// the text, each a number 0 to 255, in order; "code" and "message" follow as null.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "base/json/value.h"

namespace vantrel::sdk {

class ByteDataEvents {
public:
    // `head`: the event's members before "data", in their order.
    explicit ByteDataEvents(const json::OrderedValue& head);

    [[nodiscard]] std::string operator()(std::span<const std::byte> bytes) const;
    [[nodiscard]] std::string operator()(std::string_view bytes) const;

private:
    template <class Bytes>
    std::string event(Bytes bytes) const;

    std::string head_;  // up to and including `"data":`
};

}  // namespace vantrel::sdk
