// The written form of an accepted manifest: every member in the manifest's own order, defaults
// included, nested records the same way, each icon as given (object members in ascending order
// of their names).
#pragma once

#include "base/json/value.h"
#include "packages/manifest/application_manifest.h"

namespace vantrel::packages {

json::OrderedValue manifest_json(const ApplicationManifest& manifest);

}  // namespace vantrel::packages
