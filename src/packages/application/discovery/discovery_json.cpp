/*
 * Turns a finished discovery into the reply's JSON, keeping the order of both lists. Manifests get
 * their form from manifest_json, while diagnostics are written out here field by field.
 */
#include "packages/application/discovery/application_discovery.h"
#include "packages/manifest/manifest_json.h"

namespace vantrel::packages {

json::OrderedValue discovery_json(const ApplicationDiscovery& discovery) {
    // Starting from an array makes a discovery without applications give an empty list.
    json::OrderedValue applications = json::OrderedValue::array();
    for (const auto& manifest : discovery.applications) applications.push_back(manifest_json(manifest));
    json::OrderedValue diagnostics = json::OrderedValue::array();
    for (const auto& diagnostic : discovery.diagnostics) {
        json::OrderedValue entry = json::OrderedValue::object();
        entry["folder"] = diagnostic.folder;
        entry["message"] = diagnostic.message;
        diagnostics.push_back(std::move(entry));
    }
    json::OrderedValue out = json::OrderedValue::object();
    out["applications"] = std::move(applications);
    out["diagnostics"] = std::move(diagnostics);
    return out;
}

}  // namespace vantrel::packages
