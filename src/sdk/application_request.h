// The arguments of the SDK commands that name the calling application and carry one request:
// {"applicationId": ..., "request": {...}}.
#pragma once

#include <string>
#include <tuple>

#include "base/json/call_arguments.h"

namespace vantrel::sdk {

template <class Request>
struct ApplicationRequest {
    std::string application_id;
    Request request;
};

}  // namespace vantrel::sdk

template <class Request>
struct vantrel::json::Arguments<vantrel::sdk::ApplicationRequest<Request>> {
    using Args = sdk::ApplicationRequest<Request>;
    static constexpr auto fields =
        std::make_tuple(required("applicationId", &Args::application_id), required("request", &Args::request));
};
