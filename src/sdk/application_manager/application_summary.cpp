/*
 * Turns a package's manifest file into the short summary shown in a list, and that summary into
 * JSON. The text is read, checked as UTF-8, parsed and decoded before any field is looked at. Only
 * a usable id is mandatory; a name, version or icon of the wrong type is replaced by a fallback
 * instead of failing the package.
 */
#include "sdk/application_manager/application_summary.h"

#include "base/fs/read_file.h"
#include "base/json/decoder.h"
#include "base/json/node.h"
#include "base/text/utf8.h"
#include "sdk/application_manager/manager_texts.h"

namespace vantrel::sdk::application_manager {

namespace {

constexpr std::string_view manifest_file = "vantrel.package.json";
constexpr std::string_view default_icon = "vantrel:extensions";
constexpr std::string_view utf8_failure = "stream did not contain valid UTF-8";

// The icon is looked up in the first view container only. For example, "vantrel:files" is kept,
// while "icons/a.png" or an object with only "light" gives the default. Presence is tested before
// each access because at() throws on a missing path and the const operator[] requires an existing
// key.
json::Value icon_of(const json::Value& manifest) {
    static const json::Value::json_pointer pointer("/contributes/viewContainers/0/icon");
    if (!manifest.contains(pointer)) return default_icon;
    const json::Value& icon = manifest.at(pointer);
    if (icon.is_string() && icon.get_ref<const std::string&>().starts_with("vantrel:")) return icon;
    if (icon.is_object() && icon.contains("light") && icon["light"].is_string() && icon.contains("dark") &&
        icon["dark"].is_string())
        return icon;
    return default_icon;
}

}  // namespace

ErrorOr<InstalledApplicationSummary> read_application_summary(const std::filesystem::path& package,
                                                              std::string_view folder) {
    const std::string text = TRY(vantrel::fs::read_file(package / manifest_file));
    if (!text::is_valid_utf8(text)) return make_error(std::string(utf8_failure));
    const json::Node node = TRY(json::parse(text));
    const json::Value manifest = TRY(json::Decoder<json::Value>::decode(node));
    // A manifest that is not an object, such as an array, is mapped to end(), so the next test
    // rejects it together with a missing id. Past that test the manifest is known to be an object,
    // which the key lookups below rely on.
    const auto id = manifest.is_object() ? manifest.find("id") : manifest.end();
    if (id == manifest.end() || !id->is_string() || id->get_ref<const std::string&>().empty())
        return make_error(std::string(texts::manifest_without_id));

    InstalledApplicationSummary summary;
    summary.folder = std::string(folder);
    summary.id = id->get<std::string>();
    const auto name = manifest.find("name");
    // With id "notes", a name of 42 gives "notes", while an empty string stays empty.
    summary.name = name != manifest.end() && name->is_string() ? name->get<std::string>() : summary.id;
    const auto version = manifest.find("version");
    summary.version = version != manifest.end() && version->is_string() ? version->get<std::string>() : "";
    summary.icon = icon_of(manifest);
    return summary;
}

json::OrderedValue summary_json(const InstalledApplicationSummary& summary) {
    // Keys are written out in insertion order, so the order of these assignments is the order of
    // the output.
    json::OrderedValue out = json::OrderedValue::object();
    out["folder"] = summary.folder;
    out["id"] = summary.id;
    out["name"] = summary.name;
    out["version"] = summary.version;
    out["icon"] = json::to_ordered(summary.icon);
    return out;
}

}  // namespace vantrel::sdk::application_manager
