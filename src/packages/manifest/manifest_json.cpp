/*
 * Builds the JSON tree of a manifest from the top record down, with one helper for lists and one
 * for the contributions. The order of the assignments is the order of the members in the result,
 * so moving a line changes the written form. The member names have to match those in
 * manifest_records.h, or the strict reader would not find them again.
 */
#include "packages/manifest/manifest_json.h"

#include "base/json/variants.h"
#include "packages/manifest/manifest_records.h"

namespace vantrel::packages {

namespace {

using Ordered = json::OrderedValue;

template <class T, class Write>
Ordered array_of(const std::vector<T>& items, Write write) {
    // Starts as an array, so an empty list is written as [] and not as null.
    Ordered out = Ordered::array();
    for (const T& item : items) out.push_back(write(item));
    return out;
}

Ordered strings(const std::vector<std::string>& items) {
    return array_of(items, [](const std::string& s) { return Ordered(s); });
}

Ordered contributions_json(const ApplicationContributions& c) {
    Ordered out = Ordered::object();
    out["commands"] = array_of(c.commands, [](const CommandContribution& command) {
        Ordered o = Ordered::object();
        o["command"] = command.command;
        o["title"] = command.title;
        // The icon is held as a json::Value, a different type from the ordered tree, so it is
        // converted explicitly, whatever kind of JSON value it is.
        o["icon"] = Ordered(command.icon);
        return o;
    });
    out["viewContainers"] = array_of(c.view_containers, [](const ViewContainerContribution& container) {
        Ordered o = Ordered::object();
        o["id"] = container.id;
        o["title"] = container.title;
        // Writes the enumerator by its name, "left" or "center", the form in which a manifest
        // gives it.
        o["location"] = json::variant_name(container.location);
        o["icon"] = Ordered(container.icon);
        return o;
    });
    out["views"] = array_of(c.views, [](const ViewContribution& view) {
        Ordered o = Ordered::object();
        o["id"] = view.id;
        o["title"] = view.title;
        o["container"] = view.container;
        o["entry"] = view.entry;
        return o;
    });
    // Written even when there are no entries, as {"view/title": []}.
    Ordered menus = Ordered::object();
    menus["view/title"] = array_of(c.menus.view_title, [](const ViewTitleMenuContribution& entry) {
        Ordered o = Ordered::object();
        o["command"] = entry.command;
        o["view"] = entry.view;
        return o;
    });
    out["menus"] = std::move(menus);
    return out;
}

}  // namespace

json::OrderedValue manifest_json(const ApplicationManifest& m) {
    Ordered out = Ordered::object();
    out["manifestVersion"] = m.manifest_version;
    out["id"] = m.id;
    out["name"] = m.name;
    out["description"] = m.description;
    out["version"] = m.version;
    out["publisher"] = m.publisher;
    out["order"] = m.order;
    Ordered engines = Ordered::object();
    engines["vantrel"] = m.engines.vantrel;
    out["engines"] = std::move(engines);
    out["main"] = m.main;
    out["activationEvents"] = strings(m.activation_events);
    out["requires"] = strings(m.requirements);
    out["contributes"] = contributions_json(m.contributes);
    out["permissions"] = strings(m.permissions);
    return out;
}

}  // namespace vantrel::packages
