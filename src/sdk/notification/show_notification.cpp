/*
 * Checks and trims a notification's texts, then hands them to the sender if there is one; without
 * a sender the answer is still null.
 */
#include "base/text/utf8.h"
#include "sdk/notification/handlers.h"
#include "sdk/notification/notification_sender.h"
#include "sdk/texts.h"

namespace vantrel::sdk::notification::handlers {

dispatch::Reply show_notification(const dispatch::CommandCall& call, ShowNotification args) {
    // A view into args, which outlives it; the sender gets a string of its own.
    const std::string_view body = text::trim(args.request.body);
    if (body.empty() || body.size() > 4096) return make_error(std::string(texts::notification_body_length));
    std::string title = "Vantrel";
    if (args.request.title) {
        const std::string_view trimmed = text::trim(*args.request.title);
        // Measured in bytes after trimming, so surrounding white space does not count. A title of
        // only white space passes and leaves the default.
        if (trimmed.size() > 256) return make_error(std::string(texts::notification_title_length));
        if (!trimmed.empty()) title = std::string(trimmed);
    }
    if (auto sender = call.find_service<NotificationSender>()) sender->show(std::move(title), std::string(body));
    return json::Value(nullptr);
}

}  // namespace vantrel::sdk::notification::handlers
