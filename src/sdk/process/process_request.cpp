/*
 * Reads a process request from JSON and checks its environment variables. The decoder looks
 * through an object's member names to learn which name the argument list has, then decodes the
 * whole node as one of two RequestForm types and moves the result into a ProcessRequest. The
 * environment check is separate from decoding, so a caller has to run it before launching.
 */
#include "sdk/process/process_request.h"

#include <tuple>

#include "base/json/messages.h"
#include "base/json/record.h"
#include "sdk/process/process_texts.h"

namespace vantrel::sdk::process {

namespace {

// The request as read under one of the two names of its argument list.
template <int>
struct RequestForm {
    std::string file;
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    bool detached = false;
};
using WithArgs = RequestForm<0>;
using WithArguments = RequestForm<1>;

template <int N>
ProcessRequest request_of(RequestForm<N> form) {
    return {std::move(form.file), std::move(form.args), std::move(form.env), form.detached};
}

}  // namespace

}  // namespace vantrel::sdk::process

// The int parameter makes the two forms distinct types; as one type they could not have two Record
// specializations.
template <>
struct vantrel::json::Record<vantrel::sdk::process::WithArgs> {
    using R = sdk::process::WithArgs;
    static constexpr std::string_view name = "ProcessRequest";
    static constexpr auto fields = std::make_tuple(required("file", &R::file), defaulted("args", &R::args),
                                                   defaulted("env", &R::env), defaulted("detached", &R::detached));
};

template <>
struct vantrel::json::Record<vantrel::sdk::process::WithArguments> {
    using R = sdk::process::WithArguments;
    static constexpr std::string_view name = "ProcessRequest";
    // Positional requests are read through WithArgs alone; decode() sends only objects with
    // "arguments" here.
    static constexpr bool array_form = false;
    static constexpr auto fields = std::make_tuple(required("file", &R::file), defaulted("arguments", &R::args),
                                                   defaulted("env", &R::env), defaulted("detached", &R::detached));
};

namespace vantrel::sdk::process {

ErrorOr<void> validate_process_env(const std::map<std::string, std::string>& env) {
    for (const auto& [name, value] : env) {
        // The explicit length 2 keeps the NUL in the search set; without it the view would end
        // after "=". An empty value is accepted, an empty name is not.
        if (name.empty() || name.find_first_of(std::string_view("=\0", 2)) != std::string::npos)
            return make_error(texts::invalid_env_name(name));
        if (value.find('\0') != std::string::npos) return make_error(texts::env_value_has_nul(name));
    }
    return {};
}

}  // namespace vantrel::sdk::process

namespace vantrel::json {

ErrorOr<sdk::process::ProcessRequest> Decoder<sdk::process::ProcessRequest>::decode(const Node& node) {
    if (node.kind() == Node::Kind::object) {
        const Node* args = nullptr;
        const Node* arguments = nullptr;
        for (const auto& [key, value] : node.members()) {
            if (key == "args" && !args) args = &value;
            if (key == "arguments" && !arguments) arguments = &value;
            // The second of the two names is a repeat of the first.
            if (args && arguments) return std::unexpected(error_at(value, messages::duplicate_field("args")));
        }
        // For example {"file":"a","arguments":["x"]} comes here, while an object with neither name
        // goes on to WithArgs and gets an empty list.
        if (arguments) return sdk::process::request_of(TRY(Decoder<sdk::process::WithArguments>::decode(node)));
    }
    return sdk::process::request_of(TRY(Decoder<sdk::process::WithArgs>::decode(node)));
}

}  // namespace vantrel::json
