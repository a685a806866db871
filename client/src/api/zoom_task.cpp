/*
 * Carries window sizes from the event handler to a coroutine that sets the page's zoom, with the
 * channel as their only link. The task runs until receiving, reading the scale or setting the zoom
 * fails.
 */
#include "api/zoom_task.h"

#include "shell/windows/webview.h"

namespace vantrel::client {

void on_main_window_event(rt::Sender<SizeConfig>& sizes, const shell::Window& window, shell::WindowEvent& event) {
    switch (event.kind()) {
        case shell::WindowEvent::Kind::resized:
            (void)sizes.send(SizeConfig{static_cast<double>(event.width()), static_cast<double>(event.height())});
            break;
        case shell::WindowEvent::Kind::close_requested:
            window.app_handle().exit(0);
            break;
        default:
            break;
    }
}

boost::asio::awaitable<void> zoom_to_fit_task(rt::Receiver<SizeConfig> sizes, shell::Window window,
                                              SizeConfig reference) {
    const shell::Webview webview(window.app_handle(), window.label());
    for (;;) {
        // as_tuple delivers a closed channel as an error value instead of an exception, so the
        // task can end quietly.
        auto [error, size] = co_await sizes.async_receive(boost::asio::as_tuple(boost::asio::use_awaitable));
        if (error || !size) co_return;
        auto scale = window.scale_factor();
        if (!scale) co_return;
        // A size of 900 x 1020 at scale 1 against 1800 x 1020 gives 0.5; a zero width gives
        // nothing, and the previous zoom stays.
        if (auto zoom = fit_zoom(*size, *scale, reference)) {
            if (!webview.set_zoom(*zoom)) co_return;
        }
    }
}

}  // namespace vantrel::client
