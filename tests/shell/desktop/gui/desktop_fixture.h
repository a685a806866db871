// What the desktop tests share: GTK on the private display, and running the default main context
// until something has happened.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include "support/event_wait.h"

namespace vantrel::shell::desktop::test {

// Runs the default context until `done` holds; false after `limit`.
template <class Done>
bool run_until(Done done, std::chrono::milliseconds limit = test_support::kEventLimit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        // Wake at least every 10 ms to look at `done` again; events wake it sooner.
        const guint tick = g_timeout_add(10, [](gpointer) { return G_SOURCE_REMOVE; }, nullptr);
        g_main_context_iteration(nullptr, TRUE);
        if (GSource* source = g_main_context_find_source_by_id(nullptr, tick)) g_source_destroy(source);
    }
    return true;
}

// A small PNG, opaque blue with a transparent top half.
inline std::vector<std::uint8_t> sample_png(int size = 16) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, size, size);
    gdk_pixbuf_fill(pixbuf, 0x204080ff);
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    for (int y = 0; y < size / 2; ++y)
        for (int x = 0; x < size; ++x) pixels[y * stride + x * 4 + 3] = 0;
    gchar* buffer = nullptr;
    gsize length = 0;
    gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &length, "png", nullptr, nullptr);
    std::vector<std::uint8_t> out(buffer, buffer + length);
    g_free(buffer);
    g_object_unref(pixbuf);
    return out;
}

class DesktopTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display (run through run-on-private-desktop)";
    }
    template <class Done>
    static bool run_until(Done done, std::chrono::milliseconds limit = test_support::kEventLimit) {
        return test::run_until(done, limit);
    }
    static std::vector<std::uint8_t> sample_png(int size = 16) { return test::sample_png(size); }
};

}  // namespace vantrel::shell::desktop::test
