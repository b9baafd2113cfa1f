// ScreenPicture.cpp -- one read of the root window.
#include <ui/ScreenPicture.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

namespace ui {

namespace {

// Copies a part of the X root window into a wxImage over a display connection opened for that one
// call. The rectangle is cut to the screen, read in one request and turned into 8-bit channels
// pixel by pixel. No display, no overlap with the screen or a failed read gives an invalid image,
// and the two deleters here close the connection and free the picture on each of these paths.
struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

struct ImageDestroyer {
    void operator()(XImage* image) const { XDestroyImage(image); }
};

} // namespace

wxImage screenPicture(wxRect rect)
{
    const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display)
        return wxImage();
    const int screen = DefaultScreen(display.get());
    // XGetImage fails with a BadMatch error for a rectangle that reaches outside the screen, so it
    // is cut first.
    rect.Intersect(wxRect(0, 0, DisplayWidth(display.get(), screen), DisplayHeight(display.get(), screen)));
    if (rect.IsEmpty())
        return wxImage();
    const std::unique_ptr<XImage, ImageDestroyer> shot(
        XGetImage(display.get(), RootWindow(display.get(), screen), rect.x, rect.y, unsigned(rect.width),
                  unsigned(rect.height), AllPlanes, ZPixmap));
    if (!shot)
        return wxImage();
    const Visual* visual = DefaultVisual(display.get(), screen);
    // Each channel by its own mask, so a screen of another layout than 8-8-8 reads right too.
    const auto channel = [](unsigned long pixel, unsigned long mask) -> unsigned char {
        if (mask == 0)
            return 0;
        int shift = 0;
        while (((mask >> shift) & 1) == 0)
            ++shift;
        const unsigned long top = mask >> shift;
        // Scales to the full range: a 5-bit mask has top 31, so 31 gives 255 and 16 gives 131.
        return static_cast<unsigned char>(((pixel & mask) >> shift) * 255 / top);
    };
    wxImage image(rect.width, rect.height);
    for (int y = 0; y < rect.height; ++y)
        for (int x = 0; x < rect.width; ++x) {
            const unsigned long pixel = XGetPixel(shot.get(), x, y);
            image.SetRGB(x, y, channel(pixel, visual->red_mask), channel(pixel, visual->green_mask),
                         channel(pixel, visual->blue_mask));
        }
    return image;
}

wxImage screenPicture()
{
    // Larger than the screen on purpose; the cut to the screen's size makes it the whole picture.
    return screenPicture(wxRect(0, 0, 1 << 15, 1 << 15));
}

} // namespace ui
