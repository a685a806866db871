// An application package's manifest ("vantrel.package.json") as the loader returns it: the
// document as read, defaults filled in, nothing trimmed or resolved.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.h"

namespace vantrel::packages {

enum class ViewContainerLocation : std::uint8_t { left, center };

struct CommandContribution {
    std::string command;
    std::string title;
    json::Value icon;  // any JSON value, as given
};

struct ViewContainerContribution {
    std::string id;
    std::string title;
    ViewContainerLocation location = ViewContainerLocation::left;
    json::Value icon;
};

struct ViewContribution {
    std::string id;
    std::string title;
    std::string container;
    std::string entry;  // "./page.html", a "file:" URL or an "http(s)://" URL
};

struct ViewTitleMenuContribution {
    std::string command;
    std::string view;
};

struct ApplicationMenus {
    std::vector<ViewTitleMenuContribution> view_title;  // "view/title"
};

struct ApplicationContributions {
    std::vector<CommandContribution> commands;
    std::vector<ViewContainerContribution> view_containers;
    std::vector<ViewContribution> views;
    ApplicationMenus menus;
};

struct ApplicationEngines {
    std::string vantrel;  // a version requirement
};

struct ApplicationManifest {
    std::uint32_t manifest_version = 0;
    std::string id;
    std::string name;
    std::string description;
    std::string version;
    std::string publisher;
    std::int32_t order = 0;
    ApplicationEngines engines;
    std::string main;
    std::vector<std::string> activation_events;
    std::vector<std::string> requirements;  // "requires": kept, never interpreted
    ApplicationContributions contributes;
    std::vector<std::string> permissions;
};

// The permission names a manifest may ask for, exact and case-sensitive.
inline constexpr std::array<std::string_view, 12> application_permissions{
    "fs:readWrite",  "http:request",    "process:run",     "dialog:open",
    "window:create", "terminal:open",   "shortcut:create", "help:contribute",
    "tray:contribute", "notification:show", "secrets:readWrite", "storage:readWrite",
};

}  // namespace vantrel::packages
