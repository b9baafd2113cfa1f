// WxFixture.h -- a line profile with two integrated peaks, and real mouse drags, for the window
// tests.
#pragma once

#include <plotkit/LineData.h>
#include <plotkit/SlopeInteg.h>

#include <ui/GuiTest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <wx/uiaction.h>

namespace plotkit::test {

/// Two triangular peaks on a flat line, integrated with a fixed noise.
inline CLineData* twoPeaks(const char* name = "p")
{
    std::vector<double> y(80, 1.0);
    for (int i = 10; i <= 20; ++i)
        y[i] = 1 + 40 * (5 - std::abs(i - 15));
    for (int i = 50; i <= 60; ++i)
        y[i] = 1 + 20 * (5 - std::abs(i - 55));
    auto* values = new double[y.size()];
    std::copy(y.begin(), y.end(), values);
    auto* data = new CLineData(80, values, 1, new CXSegment[1]{CXSegment(0, 1, 0, 79)}, name, "s", "u", 1);
    CSlopeInteg params;
    params.vSetAutoNoise(0);
    params.vSetNoise(1);
    data->bIntegrate(params);
    return data;
}

/// The window tests' fixture: the GUI fixture with real mouse drags.
class WindowTest : public ui::testing::GuiTest {
protected:
    /// A drag with the left button from `from` to `to` (client points of `window`) through the X
    /// server; `during` runs while the button is still down at `to`.
    template <class During>
    static void drag(wxWindow* window, wxPoint from, wxPoint to, During during, int modifiers = 0)
    {
        wxUIActionSimulator sim;
        sim.MouseMove(window->ClientToScreen(from));
        pump();
        if (modifiers & wxMOD_CONTROL)
            sim.KeyDown(WXK_CONTROL);
        pump();
        sim.MouseDown();
        pump();
        // In steps, as a hand moves, so every motion reaches the view.
        for (int i = 1; i <= 4; ++i) {
            sim.MouseMove(window->ClientToScreen(from + (to - from) * i / 4));
            pump();
        }
        during();
        sim.MouseUp();
        pump();
        if (modifiers & wxMOD_CONTROL)
            sim.KeyUp(WXK_CONTROL);
        pump();
    }
    static void drag(wxWindow* window, wxPoint from, wxPoint to, int modifiers = 0)
    {
        drag(
            window, from, to, [] {}, modifiers);
    }
};

} // namespace plotkit::test
