// A screen state to test against: an App around its own message queue, a clipboard that records
// what was copied, and helpers to read the frame.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/app.h"
#include "component/clipboard.h"
#include "runtime/channel.h"
#include "term/buffer.h"

namespace tuiostrel::testing {

class RecordingClipboard : public Clipboard {
public:
    vantrel::ErrorOr<void> set_text(std::string_view text) override {
        copies.emplace_back(text);
        if (fail_writes) return vantrel::make_error("clipboard refused");
        return {};
    }
    vantrel::ErrorOr<std::string> get_text() override { return contents; }

    std::vector<std::string> copies;
    std::string contents;
    bool fail_writes = false;
};

struct TestApp {
    TestApp() : TestApp(vantrel::rt::unbounded_channel<AppMessage>()) {}

    App app;
    std::shared_ptr<RecordingClipboard> clipboard = std::make_shared<RecordingClipboard>();

    // The messages the code under test posted, in order.
    std::vector<AppMessage> posted() {
        std::vector<AppMessage> out;
        while (auto m = app.receiver.try_receive()) out.push_back(std::move(*m));
        return out;
    }

private:
    explicit TestApp(std::pair<AppSender, AppReceiver> channel)
        : app{.sender = std::move(channel.first), .receiver = std::move(channel.second)} {
        app.clipboard = clipboard;
    }
};

// A field as the drawing builds it; text padded to the length by the caller.
inline InputField field(std::string id, std::uint16_t x, std::uint16_t y, std::uint16_t length, std::string text,
                        std::uint16_t index, std::uint16_t screen_width = 80) {
    InputField f;
    f.id = std::move(id);
    f.x = x;
    f.y = y;
    f.length = length;
    f.text = std::move(text);
    f.index = index;
    f.screen_width = screen_width;
    f.attribute = "20";
    return f;
}

// The symbols of a row of cells, from column `from` on, `count` cells.
inline std::string row_text(const term::Buffer& frame, std::uint16_t y, std::uint16_t from, std::uint16_t count) {
    std::string out;
    for (std::uint16_t x = from; x < from + count && x < frame.width(); ++x) out += frame.at(x, y).visible_symbol();
    return out;
}

}  // namespace tuiostrel::testing
