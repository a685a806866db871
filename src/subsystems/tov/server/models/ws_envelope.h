// The request frame of the "/ws" socket: an id and one of thirteen request kinds.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <variant>

#include "base/error.h"
#include "subsystems/tov/server/models/requests.h"

namespace vantrel::tov {

enum class WsRequestKind {
    cmd, file, ifs, ifsload, ifsbin, ifsdownload, ifssave, ifsrawsave, ifsremove, ifsopen, ready, server, ping
};

inline constexpr std::array<std::string_view, 13> kWsRequestKindNames{
    "cmd", "file", "ifs", "ifsload", "ifsbin", "ifsdownload", "ifssave",
    "ifsrawsave", "ifsremove", "ifsopen", "ready", "server", "ping"};

struct WsRequest {
    WsRequestKind kind = WsRequestKind::ping;
    std::variant<std::monostate, Info, FileQuery, IfsPost, IfsDownload, IfsSave, IfsSaveRaw, IfsRemove, ServerPost>
        payload;
};

struct WsEnvelope {
    std::string id;
    WsRequest request;
};

// Reads one "/ws" text frame; the error carries the reader's message with its position.
ErrorOr<WsEnvelope> deserialize_ws_envelope(std::string_view text);

}  // namespace vantrel::tov
