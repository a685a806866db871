#include "shell/windows/window_icon.h"

#include <gtk/gtk.h>

namespace vantrel::shell::detail {

void set_default_window_icon(const WindowIcon& icon) {
    constexpr int channels = 4;
    if (icon.size <= 0 || icon.rgba.size() != static_cast<std::size_t>(icon.size) * icon.size * channels) return;
    // The pixels live as long as the program: the image reads them where they are.
    GdkPixbuf* image = gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, icon.size, icon.size,
                                                icon.size * channels, nullptr, nullptr);
    gtk_window_set_default_icon(image);
    g_object_unref(image);
}

}  // namespace vantrel::shell::detail
