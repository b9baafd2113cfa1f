// WxFixture.h -- views opened in a frame, and real mouse drags, for the window tests.
#pragma once

#include "ProfileFixture.h"

#include <ui/Document.h>
#include <ui/GuiTest.h>

#include <wx/frame.h>
#include <wx/uiaction.h>

namespace plotkit::test {

/// The window tests' fixture: the GUI fixture with real mouse drags.
class WindowTest : public ui::testing::GuiTest {
protected:
    /// Legible but for the peak numbers, which stand where the graph fixes them.
    static void expectLegibleButPeakNumbers(wxWindow* window) { expectLegibleBut(window, isPeakNumberFault); }
    /// Opens `view` on `doc` filling a new frame titled `title` whose client area is `size`, runs
    /// its initial update and lets it paint. The frame always stands at the same screen place so
    /// that pictures compare.
    template <class View>
    View* openInFrame(CDocument& doc, View* view, const char* title, wxSize size)
    {
        frame = new wxFrame(nullptr, wxID_ANY, title, wxPoint(20, 20), wxDefaultSize);
        frame->SetClientSize(size);
        doc.AddView(view);
        view->Create(frame, wxID_ANY, CRect(0, 0, size.x, size.y));
        view->OnInitialUpdate();
        frame->Show();
        frame->Raise();
        pump();
        return view;
    }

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

    wxFrame* frame = nullptr;
};

} // namespace plotkit::test
