// The tray image's recolouring (declared in tray.h).
#include <gdk-pixbuf/gdk-pixbuf.h>

#include "shell/desktop/menus/gtk_menu.h"
#include "shell/desktop/tray/tray.h"

namespace vantrel::shell::desktop {

namespace {

// Takes over the error: its text is copied before g_error_free, so the caller must not use the
// pointer afterwards. A null error yields "unknown error".
std::string take_message(GError* error) {
    std::string message = error != nullptr ? error->message : "unknown error";
    if (error != nullptr) g_error_free(error);
    return message;
}

}  // namespace

ErrorOr<std::vector<std::uint8_t>> whitened_png(const std::vector<std::uint8_t>& png) {
    GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type("png", nullptr));
    if (!loader) return make_error("could not decode the tray image: no PNG loader");
    GError* error = nullptr;
    // Close tells the loader that the data has ended, so a truncated image fails here. It is
    // skipped when the write fails, so at most one call fills error.
    if (!gdk_pixbuf_loader_write(loader.get(), png.data(), png.size(), &error) ||
        !gdk_pixbuf_loader_close(loader.get(), &error))
        return make_error("could not decode the tray image: " + take_message(error));
    // The loader owns this pixbuf, so it is only borrowed until the RGBA copy is made.
    GdkPixbuf* decoded = gdk_pixbuf_loader_get_pixbuf(loader.get());
    if (decoded == nullptr) return make_error("could not decode the tray image");
    // Always four channels, so an image without alpha comes out opaque white.
    GObjectPtr<GdkPixbuf> rgba(gdk_pixbuf_add_alpha(decoded, FALSE, 0, 0, 0));
    if (!rgba) return make_error("could not convert the tray image to RGBA");
    const int width = gdk_pixbuf_get_width(rgba.get());
    const int height = gdk_pixbuf_get_height(rgba.get());
    const int stride = gdk_pixbuf_get_rowstride(rgba.get());
    guchar* pixels = gdk_pixbuf_get_pixels(rgba.get());
    for (int y = 0; y < height; ++y) {
        // Rows start stride bytes apart, which can exceed width * 4. The cast widens the
        // multiplication beyond int.
        guchar* p = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        // Alpha, p[3], stays as it was and keeps the shape: (10, 20, 30, 128) becomes (255, 255,
        // 255, 128).
        for (int x = 0; x < width; ++x, p += 4) p[0] = p[1] = p[2] = 255;
    }
    gchar* buffer = nullptr;
    gsize size = 0;
    if (!gdk_pixbuf_save_to_buffer(rgba.get(), &buffer, &size, "png", &error, nullptr))
        return make_error("could not encode the tray image: " + take_message(error));
    std::vector<std::uint8_t> out(reinterpret_cast<std::uint8_t*>(buffer), reinterpret_cast<std::uint8_t*>(buffer) + size);
    g_free(buffer);
    return out;
}

}  // namespace vantrel::shell::desktop
