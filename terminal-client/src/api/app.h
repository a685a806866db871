// The whole state of one session. The application loop owns it and lends it to the screen
// protocol, the drawing and the field editing, one message at a time; only the flags are shared
// with the event pump and with a request in progress.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/keys/app_message.h"
#include "component/clipboard.h"
#include "ffw/field_flags.h"
#include "net/http_client.h"
#include "runtime/task.h"

namespace tuiostrel {

struct Position {
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    friend bool operator==(const Position&, const Position&) = default;
};

struct InputField {
    std::string id;
    std::string text;  // UTF-8; edited in characters, not bytes
    std::string format_word;
    std::string attribute;
    FieldFlags flags;
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    std::uint16_t length = 0;
    std::uint16_t index = 0;
    std::uint16_t screen_width = 0;
    friend bool operator==(const InputField&, const InputField&) = default;
};

struct FieldSegment {
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    std::uint16_t length = 0;
    friend bool operator==(const FieldSegment&, const FieldSegment&) = default;
};

struct App {
    std::string session;
    std::vector<InputField> fields;
    std::string url;
    nlohmann::json reply = nlohmann::json::object();
    std::shared_ptr<const vantrel::net::HttpClient> client;
    std::shared_ptr<std::atomic<bool>> ping_enabled = std::make_shared<std::atomic<bool>>(false);
    // Set by the loop when the user asks to quit while a request is open: the request stops.
    std::shared_ptr<std::atomic<bool>> quit_requested = std::make_shared<std::atomic<bool>>(false);
    AppSender sender;
    AppReceiver receiver;
    std::shared_ptr<std::atomic<bool>> stop_pump = std::make_shared<std::atomic<bool>>(false);
    vantrel::rt::TaskHandle<void> pump_task;
    std::optional<Position> selection_anchor;
    std::optional<Position> selection_end;
    Position cursor;
    bool insert_mode = false;
    bool ruler = false;
    bool fields_loaded = false;
    bool copy_requested = false;
    bool debug = false;
    // Written by the copy of a selection, read on Ctrl+V; without one a copy is dropped.
    std::shared_ptr<Clipboard> clipboard;
};

}  // namespace tuiostrel
