// What an application asks for when it opens a window, and the checks of its entry, title and
// size. Null counts as absent for the title and the size.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "base/error.h"
#include "base/json/record.h"
#include "base/json/variants.h"

namespace vantrel::sdk::window {

// "vantrel": no platform decorations, a title bar page of our own above the entry; "native":
// the platform's title bar and one webview.
enum class WindowFrame { vantrel, native };

struct WindowOpenRequest {
    std::string entry;
    std::optional<std::string> title;
    std::optional<double> width;   // logical pixels, given together with the height
    std::optional<double> height;
    bool resizable = true;
    bool maximized = false;
    WindowFrame frame = WindowFrame::vantrel;
};

// A size in logical pixels; fractions are kept.
struct WindowSize {
    double width = 0;
    double height = 0;
};

// The trimmed entry: not empty, and at most 8192 bytes as sent.
ErrorOr<std::string> checked_entry(std::string_view entry);
// The trimmed title when one is left; a title of more than 256 bytes as sent fails.
ErrorOr<std::optional<std::string>> checked_title(const std::optional<std::string>& title);
// Both or neither; 200 to 10000 wide and 120 to 10000 high.
ErrorOr<std::optional<WindowSize>> checked_size(std::optional<double> width, std::optional<double> height);

}  // namespace vantrel::sdk::window

template <>
struct vantrel::json::Variants<vantrel::sdk::window::WindowFrame> {
    using Frame = sdk::window::WindowFrame;
    static constexpr std::array<std::pair<std::string_view, Frame>, 2> values{
        {{"vantrel", Frame::vantrel}, {"native", Frame::native}}};
};

template <>
struct vantrel::json::Record<vantrel::sdk::window::WindowOpenRequest> {
    using Request = sdk::window::WindowOpenRequest;
    static constexpr std::string_view name = "WindowOpenRequest";
    static constexpr auto fields = std::make_tuple(
        required("entry", &Request::entry), optional("title", &Request::title), optional("width", &Request::width),
        optional("height", &Request::height), defaulted("resizable", &Request::resizable, true),
        defaulted("maximized", &Request::maximized, false),
        defaulted("frame", &Request::frame, sdk::window::WindowFrame::vantrel));
};
