// chromewx/CSubclassWnd.h -- an object that sees a window's events before the window does, without
// being the window. Hooks on one window form a chain, newest first; a hook leaves the chain by
// Subclass(nullptr) or when its window is destroyed.
#pragma once

#include <wx/event.h>

#include <ui/Types.h>

class wxWindow;

class CSubclassWnd : public wxEvtHandler {
public:
    CSubclassWnd() = default;
    ~CSubclassWnd() override;
    CSubclassWnd(const CSubclassWnd&) = delete;
    CSubclassWnd& operator=(const CSubclassWnd&) = delete;

    /// With a window: this hook goes in front of the window's chain. With null: the hook leaves
    /// its window's chain (nothing to do when it is on none). TRUE.
    BOOL Subclass(wxWindow* window);
    wxWindow* hookedWindow() const { return m_window; }

protected:
    /// Sees every event of the hooked window first; true when handled (the window does not see
    /// it then). The base passes everything on.
    virtual bool HandleEvent(wxEvent& event);

private:
    bool ProcessEvent(wxEvent& event) override;
    void onWindowDestroy(wxWindowDestroyEvent& event);

    wxWindow* m_window = nullptr;
};
