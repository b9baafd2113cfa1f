// display/DispXWnd.h -- the base of the display windows (canvas, map, display frame): a view that
// also answers the event interface, may carry one further receiver that draws over it, knows the
// screen it draws on and the display mode and channel it shows.
#pragma once

#include <core/Notifier.h>

#include <ui/View.h>

#include <wx/bitmap.h>
#include <wx/menu.h>

namespace blotara {

class DispXWnd : public CView, public Notifier {
    DECLARE_DYNAMIC(DispXWnd)
public:
    DispXWnd();
    ~DispXWnd() override;

    void resetFields();
    /// Reads the screen record; 1.
    int queryDeviceCaps();

    Notifier* GetAttachedNotifier() const { return m_attached; }
    void AttachNotifier(Notifier* n) { m_attached = n; }

    int GetDisplayMode() const { return m_displayMode; }
    int GetChannelNumber() const { return m_channelNumber; }
    void SetDisplayKind(int mode, int channelNumber)
    {
        m_displayMode = static_cast<short>(mode);
        m_channelNumber = static_cast<short>(channelNumber);
    }
    int GetState() const { return m_state; }
    void SetState(int s) { m_state = s; }
    int PixelsPerInchX() const { return m_ppiX; }
    int PixelsPerInchY() const { return m_ppiY; }
    int UsesPalette() const { return m_usePalette; }

    /// A copy of a picture the caller hands over (the windows keep their pictures themselves: the
    /// screen cannot be read back everywhere).
    void takeSnapshot(const wxBitmap& picture) { m_snapshot = picture; }
    void releaseSnapshot() { m_snapshot = wxBitmap(); }
    const wxBitmap* getSnapshot() const { return m_snapshot.IsOk() ? &m_snapshot : nullptr; }

    /// Shows `menu` at `clientPoint`; the chosen item arrives at this window as a command.
    void showPopupMenu(wxMenu& menu, CPoint clientPoint);

protected:
    Notifier* m_attached = nullptr;
    int m_paletteDevice = 0;
    int m_horzSize = 0;
    int m_vertSize = 0;
    int m_ppiX = 0;
    int m_ppiY = 0;
    int m_horzRes = 0;
    int m_vertRes = 0;
    int m_bitsPixel = 0;
    int m_planes = 0;
    int m_colours = 0;
    int m_usePalette = 1;
    int m_stretchMode = 3;
    short m_displayMode = 0;
    short m_channelNumber = 1;
    int m_state = 0;
    wxBitmap m_snapshot;
};

} // namespace blotara
