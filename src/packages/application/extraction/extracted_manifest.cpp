/*
 * Takes the manifest from bytes to id in a chain of steps (read, UTF-8 check, JSON parse, member
 * lookup), where the first step that fails returns its own text.
 */
#include "packages/application/extraction/extracted_manifest.h"

#include "base/fs/read_file.h"
#include "base/json/node.h"
#include "base/text/utf8.h"
#include "packages/application/extraction/extraction_texts.h"
#include "packages/manifest/manifest_texts.h"

namespace vantrel::packages::extraction {

ErrorOr<std::string> read_extracted_manifest_id(const std::filesystem::path& package,
                                                const std::filesystem::path& shown_as) {
    const std::string shown = text::from_utf8_lossy((shown_as / packages::texts::manifest_file_name).native());
    auto text = fs::read_file(package / packages::texts::manifest_file_name);
    if (!text) return make_error(texts::could_not_read(shown, text.error().message));
    // Tested before parsing, so bytes that are not UTF-8 are reported as a read failure and not as
    // a parse failure.
    if (!text::is_valid_utf8(*text)) return make_error(texts::could_not_read(shown, packages::texts::not_utf8));
    auto manifest = json::parse(*text);
    if (!manifest) return make_error(texts::could_not_parse(shown, manifest.error().message));
    // As in the JSON value, the last of repeated "id" members is the one that counts.
    const json::Node* id = nullptr;
    if (manifest->kind() == json::Node::Kind::object)
        for (const auto& [key, value] : manifest->members())
            if (key == "id") id = &value;
    // Only the last "id" is judged: {"id":"a","id":5} is refused although its first id is a
    // string. An array or a plain value at the top leaves id null and ends here too.
    if (id == nullptr || id->kind() != json::Node::Kind::string) return make_error(texts::no_valid_id(shown));
    return id->as_string();
}

}  // namespace vantrel::packages::extraction
