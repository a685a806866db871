/*
 * Connects WebKit's scheme requests to handlers and carries their answers back. A request is
 * copied into plain data on the main thread and given to the handler with a responder; the first
 * answer, or a failure when none comes, is passed to the main loop, which builds the WebKit reply.
 * The request object is kept alive through that path by a shared pointer whose deleter also hands
 * the release to the main thread.
 */
#include "shell/schemes/uri_schemes.h"

#include <atomic>

#include <gio/gio.h>

namespace vantrel::shell {

// Shared by the copies of one responder, so its destructor runs when the last copy goes and is the
// place where a forgotten request gets its 500.
struct SchemeResponder::State {
    Deliver deliver;
    // Set by exchange, so that of two threads answering together just one sees false and delivers.
    std::atomic<bool> answered{false};
    ~State() {
        if (!answered.exchange(true) && deliver) {
            SchemeResponse failure;
            failure.status = 500;
            failure.mime_type = "text/plain";
            failure.body = "no response";
            deliver(std::move(failure));
        }
    }
};

SchemeResponder::SchemeResponder(Deliver deliver) : state_(std::make_shared<State>()) {
    state_->deliver = std::move(deliver);
}

void SchemeResponder::respond(SchemeResponse response) const {
    // A default-constructed responder has no state and ignores the answer.
    if (!state_ || state_->answered.exchange(true)) return;
    if (state_->deliver) state_->deliver(std::move(response));
}

namespace detail {
namespace {

struct SchemeRegistration {
    UriSchemes* schemes;
    SchemeHandler handler;
};

const char* reason_phrase(int status) {
    switch (status) {
        case 200: return "OK";
        case 204: return "No Content";
        case 400: return "Bad Request";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        // Other codes get a generic phrase by range: 302 gives "OK", 503 gives "Error".
        default: return status < 400 ? "OK" : "Error";
    }
}

// The body is read to its end in chunks, blocking the calling thread. A request without a body
// gives an empty string, and a read error ends the loop as the end of the stream does, keeping
// what was read so far.
std::string read_body(WebKitURISchemeRequest* request) {
    std::string body;
    GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
    if (!stream) return body;
    char chunk[16384];
    for (;;) {
        const gssize n = g_input_stream_read(stream, chunk, sizeof chunk, nullptr, nullptr);
        if (n <= 0) break;
        body.append(chunk, static_cast<std::size_t>(n));
    }
    // The getter hands over its reference to the stream, so it is released here.
    g_object_unref(stream);
    return body;
}

void send_response(WebKitURISchemeRequest* request, const SchemeResponse& response) {
    // The bytes are copied from the response, and the stream then holds its own reference to them,
    // so neither depends on the response after this call.
    GBytes* bytes = g_bytes_new(response.body.data(), response.body.size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    g_bytes_unref(bytes);
    WebKitURISchemeResponse* reply =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(response.body.size()));
    g_object_unref(stream);
    webkit_uri_scheme_response_set_status(reply, static_cast<guint>(response.status), reason_phrase(response.status));
    webkit_uri_scheme_response_set_content_type(reply, response.mime_type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : response.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
    // The header map replaces the response's own headers, and a worker's module import reads
    // the type from the Content-Type header (without it the import fails).
    if (!soup_message_headers_get_one(headers, "Content-Type")) {
        soup_message_headers_append(headers, "Content-Type", response.mime_type.c_str());
    }
    // The reply takes ownership of the headers, so they are not released here; the reply itself is
    // released after the request is finished.
    webkit_uri_scheme_response_set_http_headers(reply, headers);
    webkit_uri_scheme_request_finish_with_response(request, reply);
    g_object_unref(reply);
}

void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
    auto* registration = static_cast<SchemeRegistration*>(data);
    registration->schemes->handle(request, registration->handler);
}

void drop_registration(gpointer data) { delete static_cast<SchemeRegistration*>(data); }

}  // namespace

void UriSchemes::handle(WebKitURISchemeRequest* request, const SchemeHandler& handler) {
    SchemeRequest incoming;
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    incoming.method = method ? method : "GET";
    incoming.uri = webkit_uri_scheme_request_get_uri(request);
    const char* path = webkit_uri_scheme_request_get_path(request);
    incoming.path = path ? path : "";
    if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
        SoupMessageHeadersIter iter;
        soup_message_headers_iter_init(&iter, headers);
        const char* name = nullptr;
        const char* value = nullptr;
        while (soup_message_headers_iter_next(&iter, &name, &value)) incoming.headers.emplace_back(name, value);
    }
    incoming.body = read_body(request);
    if (WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request)) {
        if (const WebviewEntry* webview = windows_.find_webview(view)) incoming.webview_label = webview->label;
    }

    // This reference belongs to the shared pointer made below and is given back by its deleter;
    // WebKit's own may end when this call returns, long before a handler on another thread
    // answers.
    g_object_ref(request);
    // Held weakly, so a responder kept by a slow handler does not keep the main thread object
    // alive; once that is gone an answer is dropped.
    std::weak_ptr<MainThread> weak = main_;
    // The request object is released on the main thread, or left to the end of the process.
    auto release = [weak](WebKitURISchemeRequest* held) {
        if (auto main = weak.lock()) main->dispose([held] { g_object_unref(held); });
    };
    std::shared_ptr<WebKitURISchemeRequest> held(request, release);
    SchemeResponder responder([weak, held](SchemeResponse response) mutable {
        auto main = weak.lock();
        if (!main) return;
        // The job holds the request too, so it outlives the responder until the reply is sent.
        auto send = [held, response = std::move(response)] { send_response(held.get(), response); };
        main->invoke(std::move(send));
    });
    handler(app_(), std::move(incoming), std::move(responder));
}

void UriSchemes::register_scheme(WebKitWebContext* context, const std::string& scheme, SchemeHandler handler) {
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    // Secure and CORS-enabled, never "local": a local scheme breaks every worker.
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
    // The context owns the registration and frees it through drop_registration. It holds a bare
    // pointer to this object, which must therefore outlive the requests the context can still
    // deliver.
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_scheme_request,
                                           new SchemeRegistration{this, std::move(handler)}, drop_registration);
}

}  // namespace detail
}  // namespace vantrel::shell
