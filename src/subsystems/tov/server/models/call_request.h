// The body of POST "/api/call": a "/ws" connection and the message to send it.
#pragma once

#include "base/json/reader.h"
#include "base/json/value.h"
#include "base/text/uuid.h"

namespace vantrel::json {

// A UUID in text; "UUID parsing failed: <reason>" for text that is none.
template <>
struct Decoder<Uuid> {
    static constexpr std::string_view expected = "a UUID string";
    static ErrorOr<Uuid> decode(const Node& node) {
        if (node.kind() != Node::Kind::string) return make_error(invalid_type(node, expected));
        auto id = Uuid::parse(node.as_string());
        if (!id) return make_error(error_at(node, "UUID parsing failed: " + id.error().message));
        return *id;
    }
};

}  // namespace vantrel::json

namespace vantrel::tov {

struct CallRequest {
    Uuid conn_id;
    json::Value message;
};

}  // namespace vantrel::tov

namespace vantrel::json {

template <>
struct Record<tov::CallRequest> {
    static constexpr std::string_view name = "CallRequest";
    static constexpr bool array_form = true;
    static constexpr auto fields =
        std::make_tuple(required("conn_id", &tov::CallRequest::conn_id), required("message", &tov::CallRequest::message));
};

}  // namespace vantrel::json
