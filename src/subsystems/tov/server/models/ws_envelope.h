// The request frame of the "/ws" socket: an id and one of thirteen request kinds.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "base/error.h"
#include "subsystems/tov/server/models/requests.h"

namespace vantrel::tov {

// The kinds' names, their payload readers and what each does are in the operation table
// (operations.h).
enum class WsRequestKind {
    cmd, file, ifs, ifsload, ifsbin, ifsdownload, ifssave, ifsrawsave, ifsremove, ifsopen, ready, server, ping
};

// A kind without a payload holds the monostate.
using WsPayload =
    std::variant<std::monostate, Info, FileQuery, IfsPost, IfsDownload, IfsSave, IfsSaveRaw, IfsRemove, ServerPost>;

struct WsRequest {
    WsRequestKind kind = WsRequestKind::ping;
    WsPayload payload;
};

struct WsEnvelope {
    std::string id;
    WsRequest request;
};

// Reads one "/ws" text frame; the error carries the reader's message with its position.
ErrorOr<WsEnvelope> deserialize_ws_envelope(std::string_view text);

}  // namespace vantrel::tov
