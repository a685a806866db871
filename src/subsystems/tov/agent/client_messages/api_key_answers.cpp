/*
 * Answers the page's get and update requests for the OpenAI API key from the key file in the
 * session folder. A get reads the file, trims the key and replies with its masked form; an update
 * first compares the incoming key with the mask of the stored one and writes the file when they
 * differ. Both success replies are built by the same snapshot helper, so the page receives the
 * mask and not the key itself. No state is held between calls: the file is read anew for each one
 * that has a key to look at.
 */
#include "subsystems/tov/agent/client_messages/api_key_answers.h"

#include <vector>

#include "base/text/utf8.h"
#include "subsystems/tov/agent/client_messages/bridge_requests.h"
#include "subsystems/tov/agent/session/bootstrap/login/api_key.h"

namespace vantrel::tov {

namespace {

constexpr std::string_view kEllipsis = "\u2026";
constexpr std::size_t kShownFirst = 3;
constexpr std::size_t kShownLast = 4;
// A key of 16 characters shows 7 and hides at least 9. Keep this at or above kShownFirst +
// kShownLast, as the indexing in masked_api_key has no other bounds check.
constexpr std::size_t kShortestShown = 16;

json::Value key_snapshot(std::string_view key) {
    return json::Value{{"payload", {{"key", masked_api_key(key)}}}, {"type", "bridge/openai-api-key/snapshot"}};
}

// Where each character of the text starts (a byte that is no UTF-8 continuation byte).
std::vector<std::size_t> character_starts(std::string_view text) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
    return starts;
}

}  // namespace

// Cuts at character starts and not at byte counts, so a multi-byte character is never split. For
// "abcdefghijklmnop" the 16 starts give a head ending at starts[3] = 3 and a tail from starts[12]
// = 12: "abc…mnop".
std::string masked_api_key(std::string_view key) {
    if (key.empty()) return {};
    const auto starts = character_starts(key);
    if (starts.size() < kShortestShown) return std::string(kEllipsis);
    std::string masked(key.substr(0, starts[kShownFirst]));
    masked += kEllipsis;
    masked += key.substr(starts[starts.size() - kShownLast]);
    return masked;
}

std::optional<std::string> api_key_update_key(const json::Value& message) {
    for (const char* pointer : {"/key", "/payload/key", "/payload", "/config"}) {
        const json::Value::json_pointer at(pointer);
        // A member that is no string is passed over, not an error: {"key": 5, "payload": {"key":
        // "k"}} gives "k".
        if (message.contains(at) && message.at(at).is_string()) return message.at(at).get<std::string>();
    }
    return std::nullopt;
}

ErrorOr<json::Value> answer_api_key_get(const std::filesystem::path& session_folder) {
    const std::string stored = TRY(read_openai_api_key_file(session_folder));
    // A view into stored, which must stay alive until the snapshot is built.
    const std::string_view key = text::trim(stored);
    if (key.empty()) return bridge_error_frame(kApiKeyMissing);
    return key_snapshot(key);
}

ErrorOr<json::Value> answer_api_key_update(const std::filesystem::path& session_folder,
                                           const std::optional<std::string>& key) {
    if (!key) return bridge_error_frame(kApiKeyUpdateNeedsKey);
    // A failed read is not given back here: with no key to compare against, the update goes on to
    // the write.
    if (auto stored = read_openai_api_key_file(session_folder)) {
        const std::string_view current = text::trim(*stored);
        // Without this check, an update that sends back "abc…mnop" would overwrite the real key
        // with its mask. A stored key under 16 characters has the mask "…", so a lone "…" leaves
        // it in place.
        if (text::trim(*key) == masked_api_key(current)) return key_snapshot(current);
    }
    return key_snapshot(TRY(write_openai_api_key_file(session_folder, *key)));
}

}  // namespace vantrel::tov
