// The tray icon vantrel shows while it runs, and the applications' part of its menu: "Show",
// one submenu per application that contributes items, "Quit".
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "shell/desktop/tray.h"

namespace vantrel::sdk::tray {

enum class TrayItemStatus { negative, neutral, positive, progress };

// One item an application contributes.
struct ApplicationTrayItem {
    std::string id;
    std::string label;
    bool enabled = true;
    std::optional<TrayItemStatus> status;
};

// One for the program, kept until exit.
class TrayManager {
public:
    explicit TrayManager(std::shared_ptr<shell::desktop::Tray> tray) : tray_(std::move(tray)) {}

    // Replaces the application's whole list; an empty list takes its submenu away (the display
    // name is then not used). Blocks while the main loop rebuilds the menu: call it from the
    // blocking pool, never from the main loop.
    ErrorOr<void> set_application_items(std::string_view application_id, std::string_view display_name,
                                        std::vector<ApplicationTrayItem> items);

    [[nodiscard]] const std::shared_ptr<shell::desktop::Tray>& tray() const { return tray_; }

private:
    std::shared_ptr<shell::desktop::Tray> tray_;
};

}  // namespace vantrel::sdk::tray
