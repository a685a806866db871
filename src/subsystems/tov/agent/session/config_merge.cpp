#include "subsystems/tov/agent/session/config_merge.h"

namespace vantrel::tov {

namespace {

// Copies each member of `other` that `stored` lacks, and hands each member on both sides to
// `merge`. Both values are objects.
template <class Merge>
void merge_members(json::Value& stored, const json::Value& other, Merge merge) {
    for (const auto& [key, value] : other.items()) {
        const auto found = stored.find(key);
        if (found == stored.end())
            stored[key] = value;
        else
            merge(*found, value);
    }
}

}  // namespace

void merge_config_defaults(json::Value& stored, const json::Value& defaults) {
    if (!stored.is_object() || !defaults.is_object()) return;
    merge_members(stored, defaults, merge_config_defaults);
}

void merge_config_overwrite(json::Value& stored, const json::Value& patch) {
    if (!stored.is_object() || !patch.is_object()) {
        stored = patch;
        return;
    }
    merge_members(stored, patch, merge_config_overwrite);
}

}  // namespace vantrel::tov
