// The resize borders of a window without the desktop's frame: thin zones along its edges and at
// its corners, above its webviews, where the pointer shows the resize cursor and a press of the
// primary button hands the resize to the window manager (gtk_window_begin_resize_drag). They
// stand aside while the window is maximized or full screen. The window's size limits hold, as
// the window manager keeps them.
#pragma once

#include <gtk/gtk.h>

namespace vantrel::shell::detail {

// How deep the zones reach into the window, in points: the edges, and the corners along both
// edges that meet there.
inline constexpr int resize_edge_depth = 5;
inline constexpr int resize_corner_reach = 12;

// Adds the eight zones to `overlay`, the window's child that holds its webviews; they are
// owned by it. Call after the window's webviews are in place, and `raise_resize_borders` after
// adding another webview to the overlay.
void add_resize_borders(GtkOverlay* overlay);
void raise_resize_borders(GtkOverlay* overlay);
// Shows the zones when the window can be resized from its edges, else hides them.
void show_resize_borders(GtkOverlay* overlay, bool shown);

}  // namespace vantrel::shell::detail
