// The "request" argument of the file commands: one path (and, for a write, the new contents),
// or the two paths of a rename. Each comes as a JSON object by key or as a JSON array of its
// fields in order.
#pragma once

#include <string>
#include <string_view>
#include <tuple>

#include "base/json/record.h"

namespace vantrel::sdk::fs {

struct FileRequest {
    std::string path;
    std::string contents;  // absent: empty; read by the write command only
};

struct RenameRequest {
    std::string from;
    std::string to;
};

}  // namespace vantrel::sdk::fs

template <>
struct vantrel::json::Record<vantrel::sdk::fs::FileRequest> {
    using Request = sdk::fs::FileRequest;
    static constexpr std::string_view name = "FileRequest";
    static constexpr auto fields =
        std::make_tuple(required("path", &Request::path), defaulted("contents", &Request::contents));
};

template <>
struct vantrel::json::Record<vantrel::sdk::fs::RenameRequest> {
    using Request = sdk::fs::RenameRequest;
    static constexpr std::string_view name = "RenameRequest";
    static constexpr auto fields = std::make_tuple(required("from", &Request::from), required("to", &Request::to));
};
