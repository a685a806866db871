// Handlers of private URI schemes: the request is handed over on the main thread with a
// responder that answers later, once, from any thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vantrel::shell {

class AppHandle;

using Headers = std::vector<std::pair<std::string, std::string>>;

struct SchemeRequest {
    std::string method;  // "GET" when WebKit gives none
    std::string uri;
    std::string path;
    Headers headers;
    std::string body;
    std::string webview_label;  // empty when the webview is not one of the shell's
};

struct SchemeResponse {
    int status = 200;
    std::string mime_type = "application/octet-stream";
    Headers headers;
    std::string body;
};

class SchemeResponder {
public:
    using Deliver = std::function<void(SchemeResponse)>;
    SchemeResponder() = default;
    explicit SchemeResponder(Deliver deliver);
    // The first answer wins; an unanswered request fails when the last copy goes away.
    void respond(SchemeResponse response) const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

using SchemeHandler = std::function<void(AppHandle, SchemeRequest, SchemeResponder)>;

}  // namespace vantrel::shell
