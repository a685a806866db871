// The tray item's menu as the fake host (tests/fakes/fake_tray_watcher.cpp) reads it over the bus.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "desktop_fixture.h"
#include "fake_peer.h"

namespace vantrel::shell::desktop::test {

// The menu as the host reads it over the bus: "<enabled> <type> <label>" per entry, and the bus
// ids of the entries by label.
struct HostMenu {
    std::vector<std::string> entries;
    std::map<std::string, std::string> ids;
};

// The lines of one read of the menu by the host, from "layout" on. The read can fail, as when the
// item's menu is not on the bus yet (the indicator exports it apart from the item): the lines are
// then none, and the caller asks again.
inline std::vector<std::string> host_menu_lines(FakePeer& watcher) {
    const auto before = watcher.count("menu-read");
    const auto failed_before = watcher.count("menu-error");
    const auto first_line = watcher.lines().size();
    watcher.send("layout");
    if (!run_until([&] { return watcher.count("menu-read") > before || watcher.count("menu-error") > failed_before; }))
        return {};
    if (watcher.count("menu-read") == before) return {};
    const auto& lines = watcher.lines();
    return {lines.begin() + static_cast<std::ptrdiff_t>(first_line), lines.end()};
}

inline HostMenu read_host_menu(FakePeer& watcher) {
    HostMenu menu;
    for (const auto& line : host_menu_lines(watcher)) {
        if (line.rfind("menu-item ", 0) != 0) continue;
        const auto rest = line.substr(10);
        const auto space = rest.find(' ');
        const auto entry = rest.substr(space + 1);
        menu.entries.push_back(entry);
        const auto label = entry.substr(entry.find(' ', entry.find(' ') + 1) + 1);
        menu.ids[label] = rest.substr(0, space);
    }
    return menu;
}

}  // namespace vantrel::shell::desktop::test
