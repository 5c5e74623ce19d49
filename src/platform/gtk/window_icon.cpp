/*
 * Decodes the PNG bytes linked into the executable and makes the picture GTK's default window
 * icon, reporting a failure on stderr instead of stopping the program.
 */
#include "platform/gtk/window_icon.h"

#include <gtk/gtk.h>

#include <iostream>

extern "C" const unsigned char brv_window_icon_png[];
extern "C" const unsigned char brv_window_icon_png_end[];

namespace brv {

void set_default_window_icon() {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  GError* error = nullptr;
  gsize size = static_cast<gsize>(brv_window_icon_png_end - brv_window_icon_png);
  if (gdk_pixbuf_loader_write(loader, brv_window_icon_png, size, &error) && gdk_pixbuf_loader_close(loader, &error)) {
    // The loader owns the pixbuf and GTK takes its own reference, so the loader can be released
    // below.
    gtk_window_set_default_icon(gdk_pixbuf_loader_get_pixbuf(loader));
  } else {
    // A missing icon is cosmetic: the window still opens with the system's default.
    std::cerr << "window icon not loaded: " << (error ? error->message : "unknown error") << std::endl;
    g_clear_error(&error);
  }
  g_object_unref(loader);
}

}  // namespace brv
