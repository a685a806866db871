// The baseline of vantrel_bench: a bare GTK window with one WebKit view and nothing else.
//   bare_webkit_window --page-bytes N
//       loads a generated page of about N bytes (markup, style and script) and shows the
//       window once the load has finished; runs until SIGTERM.
//   bare_webkit_window --url URL
//       loads URL and shows the window once the load has finished; runs until SIGTERM.
//   bare_webkit_window --sandbox <one of the above>
//       the same, with the web process in WebKit's sandbox, as vantrel's and vantrel-client's are.
//   bare_webkit_window --automation
//       an empty page in a shown window with one script message handler with reply ("bare"),
//       whose view a WebDriver session drives (WEBKIT_INSPECTOR_SERVER names the automation
//       port): the round trips through it are timed by the same script as vantrel's bridge;
//       runs until SIGTERM.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <glib-unix.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string generated_page(std::size_t bytes) {
    std::string style = "<style>body{margin:0;background:#10151f;color:#e7edf8;font:14px sans-serif}";
    std::string script = "<script>const values=[];";
    std::string page = "<!doctype html><html><head><meta charset=\"utf-8\"><title>Bare</title>";
    for (std::size_t i = 0; style.size() + script.size() + page.size() < bytes; ++i) {
        if (i % 5 == 0)
            style += ".c" + std::to_string(i) + "{padding:" + std::to_string(i % 17) + "px;border:1px solid #202b3c}";
        else
            script += "function f" + std::to_string(i) + "(a){return values.push(a*" + std::to_string(i) + ")+" +
                      std::to_string(i) + ";}";
    }
    page += style + "</style></head><body><div id=\"root\"></div>" + script +
            "document.getElementById('root').textContent='Welcome';</script></body></html>";
    return page;
}

gboolean on_message_with_reply(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                               gpointer) {
    // The same kind of answer as vantrel's cheapest own command: a short JSON text, made in
    // the context of the message.
    JSCValue* value = jsc_value_new_from_json(jsc_value_get_context(message), "\"linux\"");
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
    return TRUE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, GtkWidget* window) {
    if (event == WEBKIT_LOAD_FINISHED) gtk_widget_show_all(window);
}

WebKitWebView* on_create_web_view(WebKitAutomationSession*, WebKitWebView* view) { return view; }

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, WebKitWebView* view) {
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), view);
}

gboolean on_terminate(gpointer) {
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
    const bool sandbox = argc > 1 && std::strcmp(argv[1], "--sandbox") == 0;
    if (sandbox) {
        argv[1] = argv[0];
        --argc;
        ++argv;
    }
    const bool automation = argc == 2 && std::strcmp(argv[1], "--automation") == 0;
    const bool url = argc == 3 && std::strcmp(argv[1], "--url") == 0;
    if (!automation && !url && (argc != 3 || std::strcmp(argv[1], "--page-bytes") != 0)) {
        std::fprintf(stderr, "usage: %s [--sandbox] --page-bytes N | --url URL | --automation\n", argv[0]);
        return 2;
    }
    const long number = automation || url ? 0 : std::strtol(argv[2], nullptr, 10);
    gtk_init(&argc, &argv);
    g_unix_signal_add(SIGTERM, on_terminate, nullptr);
    if (sandbox) webkit_web_context_set_sandbox_enabled(webkit_web_context_get_default(), TRUE);

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    WebKitWebView* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content,
                                                       "is-controlled-by-automation", automation ? TRUE : FALSE,
                                                       nullptr));
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Bare WebKit");
    gtk_window_set_default_size(GTK_WINDOW(window), 1200, 760);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_show(GTK_WIDGET(view));
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    std::string page;
    if (automation) {
        WebKitWebContext* context = webkit_web_view_get_context(view);
        webkit_web_context_set_automation_allowed(context, TRUE);
        g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), view);
        g_signal_connect(content, "script-message-with-reply-received::bare", G_CALLBACK(on_message_with_reply), nullptr);
        webkit_user_content_manager_register_script_message_handler_with_reply(content, "bare", nullptr);
        page = "<!doctype html><html><head><meta charset=\"utf-8\"><title>Bare</title></head><body></body></html>";
        gtk_widget_show_all(window);
    } else {
        g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), window);
        if (!url) page = generated_page(static_cast<std::size_t>(number));
    }
    if (url)
        webkit_web_view_load_uri(view, argv[2]);
    else
        webkit_web_view_load_html(view, page.c_str(), "bare://localhost/");
    gtk_main();
    return 0;
}
