/*
 * Keeps the server's operations as rows of one constant table and finds a row by route, by socket
 * kind or by kind name. The lookups scan from the top and return a pointer into the table, which
 * stays valid while the program runs, or null when no row matches. A row with a kind fills either
 * its immediate answer or its coroutine, and leaves the other null.
 */
#include "subsystems/tov/server/operations.h"

#include <array>

#include "subsystems/tov/server/http/artifacts.h"
#include "subsystems/tov/server/http/handlers.h"
#include "subsystems/tov/server/ws/request_operations.h"

namespace vantrel::tov {

namespace {

// Each payload type gets its own instantiation, so the table can hold a plain function pointer of
// one shape. T has to be one of the alternatives of WsPayload, or the row does not compile.
template <class T>
ErrorOr<WsPayload> payload_as(const json::Node& payload) {
    // A payload that does not decode leaves here with its error, so no half-read record reaches a
    // handler.
    auto record = TRY(json::decode<T>(payload));
    return WsPayload{std::move(record)};
}

using K = WsRequestKind;
using R = RouteId;

// The "/ws" kinds come first, in the order a refusal of an unknown kind lists them.
const auto kOperations = std::to_array<Operation>({
    {"cmd", R::api_pco, &http_pco, K::cmd, &payload_as<Info>, nullptr, &ws_cmd},
    {"file", R::api_file, &http_file, K::file, &payload_as<FileQuery>, nullptr, &ws_file},
    {"ifs", R::api_ifs, &http_ifs, K::ifs, &payload_as<IfsPost>, nullptr, &ws_ifs},
    {"ifsload", R::api_ifs_file, &http_ifs_text, K::ifsload, &payload_as<IfsPost>, nullptr, &ws_ifsload},
    {"ifsbin", R::api_ifs_bin, &http_ifs_bytes, K::ifsbin, &payload_as<IfsPost>, nullptr, &ws_ifsbin},
    {"ifsdownload", R::api_ifs_download, &http_ifs_download, K::ifsdownload, &payload_as<IfsDownload>, nullptr,
     &ws_ifsdownload},
    {"ifssave", R::api_ifs_save, &http_ifs_save, K::ifssave, &payload_as<IfsSave>, nullptr, &ws_ifssave},
    {"ifsrawsave", R::api_ifs_save_raw, &http_ifs_save_raw, K::ifsrawsave, &payload_as<IfsSaveRaw>, nullptr,
     &ws_ifsrawsave},
    {"ifsremove", R::api_ifs_remove, &http_ifs_remove, K::ifsremove, &payload_as<IfsRemove>, nullptr,
     &ws_ifsremove},
    {"ifsopen", R::api_ifs_open, &http_ifs_open, K::ifsopen, &payload_as<IfsPost>, nullptr, &ws_ifsopen},
    {"ready", R::api_ready, &http_ready, K::ready, &payload_as<Info>, &ws_ready, nullptr},
    {"server", std::nullopt, nullptr, K::server, &payload_as<ServerPost>, &ws_server, nullptr},
    {"ping", std::nullopt, nullptr, K::ping, nullptr, &ws_ping, nullptr},
    {"debug_ping", R::debug_ping, &http_debug_ping},
    {"call", R::api_call, &http_call},
    {"artifact", R::api_artifact, &http_artifact_file},
});

}  // namespace

std::span<const Operation> operations() { return kOperations; }

// The "server" and "ping" rows hold no route, and an empty optional equals no RouteId, so they are
// never found here.
const Operation* operation_of_route(RouteId route) {
    for (const auto& operation : kOperations)
        if (operation.route == route) return &operation;
    return nullptr;
}

// Rows reached by HTTP alone, such as "call", have an empty kind and cannot match.
const Operation* operation_of_kind(WsRequestKind kind) {
    for (const auto& operation : kOperations)
        if (operation.kind == kind) return &operation;
    return nullptr;
}

const Operation* operation_named(std::string_view kind_name) {
    // The kind is tested before the name because rows without one are named too: "debug_ping" has
    // a row, yet as a socket kind it gives null.
    for (const auto& operation : kOperations)
        if (operation.kind && operation.name == kind_name) return &operation;
    return nullptr;
}

}  // namespace vantrel::tov
