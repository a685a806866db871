// Ownership of one reference to a GObject: released with g_object_unref when the holder goes.
#pragma once

#include <memory>

#include <glib-object.h>

namespace vantrel::shell {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

}  // namespace vantrel::shell
