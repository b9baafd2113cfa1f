// ImageFrameHost.cpp -- the registered application of the image frames.
#include <shellwx/ImageFrameHost.h>

#include <wx/app.h>
#include <wx/window.h>

namespace {

ImageAppHost* g_host = nullptr;

} // namespace

ImageAppHost* imageAppHost()
{
    return g_host;
}

ImageAppHost* setImageAppHost(ImageAppHost* host)
{
    ImageAppHost* previous = g_host;
    g_host = host;
    return previous;
}

ImageFrameHost* topImageFrame()
{
    return dynamic_cast<ImageFrameHost*>(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
}
