// Trash.cpp -- the desktop trash through GIO, so deleted data sets can be restored from it.
#include "Trash.h"

#include <gio/gio.h>

namespace imag {

bool moveToTrash(const std::filesystem::path& path)
{
    GFile* file = g_file_new_for_path(path.c_str());
    GError* error = nullptr;
    const gboolean ok = g_file_trash(file, nullptr, &error);
    if (error)
        g_error_free(error);
    g_object_unref(file);
    return ok;
}

} // namespace imag
