// The baseline of vantrel_bench: a bare GTK window with one WebKit view and nothing else.
//   bare_webkit_window --page-bytes N
//       loads a generated page of about N bytes (markup, style and script) and shows the
//       window once the load has finished; runs until SIGTERM.
//   bare_webkit_window --round-trips N
//       a page that sends N messages one after the other through a script message handler
//       with reply and awaits each reply; prints the mean round trip in microseconds on
//       standard output and exits.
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

std::string round_trip_page(long count) {
    return "<!doctype html><html><head><meta charset=\"utf-8\"></head><body><script>"
           "(async () => {"
           "  const handler = window.webkit.messageHandlers.bare;"
           "  for (let i = 0; i < 20; ++i) await handler.postMessage({cmd: 'platform'});"
           "  const count = " +
           std::to_string(count) +
           ";"
           "  const start = performance.now();"
           "  for (let i = 0; i < count; ++i) await handler.postMessage({cmd: 'platform'});"
           "  const micros = (performance.now() - start) * 1000 / count;"
           "  window.webkit.messageHandlers.done.postMessage(micros);"
           "})();"
           "</script></body></html>";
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

void on_done(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    std::printf("%.3f\n", jsc_value_to_double(value));
    std::fflush(stdout);
    gtk_main_quit();
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, GtkWidget* window) {
    if (event == WEBKIT_LOAD_FINISHED) gtk_widget_show_all(window);
}

gboolean on_terminate(gpointer) {
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "--page-bytes") != 0 && std::strcmp(argv[1], "--round-trips") != 0)) {
        std::fprintf(stderr, "usage: %s --page-bytes N | --round-trips N\n", argv[0]);
        return 2;
    }
    const bool round_trips = std::strcmp(argv[1], "--round-trips") == 0;
    const long number = std::strtol(argv[2], nullptr, 10);
    gtk_init(&argc, &argv);
    g_unix_signal_add(SIGTERM, on_terminate, nullptr);

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    WebKitWebView* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(content));
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Bare WebKit");
    gtk_window_set_default_size(GTK_WINDOW(window), 1200, 760);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_show(GTK_WIDGET(view));
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    std::string page;
    if (round_trips) {
        g_signal_connect(content, "script-message-with-reply-received::bare", G_CALLBACK(on_message_with_reply), nullptr);
        webkit_user_content_manager_register_script_message_handler_with_reply(content, "bare", nullptr);
        g_signal_connect(content, "script-message-received::done", G_CALLBACK(on_done), nullptr);
        webkit_user_content_manager_register_script_message_handler(content, "done");
        page = round_trip_page(number);
        gtk_widget_show_all(window);  // measured in a shown window, like vantrel's main page
    } else {
        g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), window);
        page = generated_page(static_cast<std::size_t>(number));
    }
    webkit_web_view_load_html(view, page.c_str(), "bare://localhost/");
    gtk_main();
    return 0;
}
