// How the strict JSON reader reads a manifest: every record by the names of its members, in
// object form or as an array of its members' values in this order.
#pragma once

#include <tuple>

#include "base/json/record.h"
#include "base/json/variants.h"
#include "packages/manifest/application_manifest.h"

// Specializations like this one and those below must be declared before the first use that would
// instantiate the template for the same type, so code that reads or writes a manifest includes
// this header first.
template <>
struct vantrel::json::Variants<vantrel::packages::ViewContainerLocation> {
    using L = vantrel::packages::ViewContainerLocation;
    // The size is spelled out: a new enumerator needs a pair here and a higher count, and one that
    // is left out still compiles.
    static constexpr std::array<std::pair<std::string_view, L>, 2> values{{{"left", L::left}, {"center", L::center}}};
};

template <>
struct vantrel::json::Record<vantrel::packages::CommandContribution> {
    using T = vantrel::packages::CommandContribution;
    static constexpr std::string_view name = "CommandContribution";
    // The icon has to be present, but this table accepts any JSON value for it;
    // check_contributions passes it to parse_contribution_icon.
    static constexpr auto fields =
        std::make_tuple(required("command", &T::command), required("title", &T::title), required("icon", &T::icon));
};

template <>
struct vantrel::json::Record<vantrel::packages::ViewContainerContribution> {
    using T = vantrel::packages::ViewContainerContribution;
    static constexpr std::string_view name = "ViewContainerContribution";
    // Location is required, so the default `left` in the struct does not stand in for a missing
    // member.
    static constexpr auto fields = std::make_tuple(required("id", &T::id), required("title", &T::title),
                                                   required("location", &T::location), required("icon", &T::icon));
};

template <>
struct vantrel::json::Record<vantrel::packages::ViewContribution> {
    using T = vantrel::packages::ViewContribution;
    static constexpr std::string_view name = "ViewContribution";
    // The container is read as plain text here; that it names a declared view container is tested
    // in check_contributions.
    static constexpr auto fields = std::make_tuple(required("id", &T::id), required("title", &T::title),
                                                   required("container", &T::container), required("entry", &T::entry));
};

template <>
struct vantrel::json::Record<vantrel::packages::ViewTitleMenuContribution> {
    using T = vantrel::packages::ViewTitleMenuContribution;
    static constexpr std::string_view name = "ViewTitleMenuContribution";
    // In array form ["notes.open", "notes.main"] is the command and then the view. Both are
    // strings, so swapping the two fields here would compile and silently exchange their meaning.
    static constexpr auto fields = std::make_tuple(required("command", &T::command), required("view", &T::view));
};

template <>
struct vantrel::json::Record<vantrel::packages::ApplicationMenus> {
    using T = vantrel::packages::ApplicationMenus;
    static constexpr std::string_view name = "ApplicationMenus";
    // The name contains a slash but is one member name, not a path into nested objects.
    static constexpr auto fields = std::make_tuple(defaulted("view/title", &T::view_title));
};

template <>
struct vantrel::json::Record<vantrel::packages::ApplicationContributions> {
    using T = vantrel::packages::ApplicationContributions;
    static constexpr std::string_view name = "ApplicationContributions";
    // All four may be left out, so {} is a valid value and gives empty lists.
    static constexpr auto fields =
        std::make_tuple(defaulted("commands", &T::commands), defaulted("viewContainers", &T::view_containers),
                        defaulted("views", &T::views), defaulted("menus", &T::menus));
};

template <>
struct vantrel::json::Record<vantrel::packages::ApplicationEngines> {
    using T = vantrel::packages::ApplicationEngines;
    static constexpr std::string_view name = "ApplicationEngines";
    // Any string is accepted at this point; check_application parses it as a version requirement.
    static constexpr auto fields = std::make_tuple(required("vantrel", &T::vantrel));
};

template <>
struct vantrel::json::Record<vantrel::packages::ApplicationManifest> {
    using T = vantrel::packages::ApplicationManifest;
    static constexpr std::string_view name = "ApplicationManifest";
    // Required means present, not filled: a blank name gets through here and is refused by
    // check_application. "contributes" must be given even when it is {}, while a missing "order"
    // leaves 0 and missing lists stay empty. The member for "requires" has another name because
    // that word is a keyword in C++20. New fields belong at the end, since one in the middle would
    // shift the values of the array form.
    static constexpr auto fields = std::make_tuple(
        required("manifestVersion", &T::manifest_version), required("id", &T::id), required("name", &T::name),
        defaulted("description", &T::description), required("version", &T::version),
        required("publisher", &T::publisher), defaulted("order", &T::order), required("engines", &T::engines),
        required("main", &T::main), defaulted("activationEvents", &T::activation_events),
        defaulted("requires", &T::requirements), required("contributes", &T::contributes),
        defaulted("permissions", &T::permissions));
};
