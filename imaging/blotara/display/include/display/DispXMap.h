// display/DispXMap.h -- the overview map of a canvas: the whole image reduced to about two inches
// a side, with the visible part of the view outlined; dragging the outline scrolls the view.
#pragma once

#include "display/CanvasRender.h"
#include "display/DispXWnd.h"
#include "display/ModeText.h"

#include <memory>
#include <vector>

class CBufferDC;
class DiscardImage;
class Img;

namespace blotara {

class DisplayDoc;

/// The map's commands: its popup menu's "Reset" and the show/hide toggle.
enum MapCommand : int { kMapToggle = 220, kMapReset = 230 };

/// The canvas as its overview map sees it (DispXCanvas answers): the image it shows and how, and
/// the view the map scrolls.
class MapOwner {
public:
    virtual int ImageWidth() const = 0;
    virtual int ImageHeight() const = 0;
    virtual int mapDisplayMode() const = 0;
    virtual int mapChannel() const = 0;
    virtual CanvasSource MakeSource() = 0;
    /// The view hands its visible area to the map again.
    virtual void refreshView() = 0;
    /// The view scrolls by (dx, dy) image pixels.
    virtual void scrollViewBy(int dx, int dy) = 0;
    /// The view scrolls to image position (x, y).
    virtual void scrollViewTo(int x, int y) = 0;
    /// The view shows or hides the map.
    virtual void toggleMap() = 0;

protected:
    ~MapOwner() = default;
};

class DispXMap : public DispXWnd {
public:
    DispXMap(MapOwner* owner, wxWindow* parent, Img* image, DisplayDoc* doc, int channel);
    ~DispXMap() override;

    const MapGeometry& Geometry() const { return m_geometry; }
    /// Copies the canvas's display kind, ranges and curves and draws the picture again.
    void updateFromCanvas();
    void setVisibleRect(int x1, int y1, int x2, int y2);
    void showVisibleArea(int x, int y, int width, int height)
    {
        setVisibleRect(x, y, x + width - 1, y + height - 1);
    }
    void hideVisibleArea();
    void moveVisibleArea(int dx, int dy);
    bool hitVisibleArea(CPoint mapPoint) const;
    CRect VisibleArea() const { return CRect(m_x, m_y, m_x + m_w, m_y + m_h); }
    bool AreaShown() const { return m_shown; }
    /// 2 once the map's own user interface closed it.
    int ClosingState() const { return m_closing; }
    wxImage Picture();

protected:
    void OnDraw(CDC* dc) override;
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void OnLButtonDown(UINT flags, CPoint p) override;
    void OnLButtonUp(UINT flags, CPoint p) override;
    void OnMouseMove(UINT flags, CPoint p) override;
    void OnRButtonDown(UINT flags, CPoint p) override;

private:
    void onCommand(wxCommandEvent& event);
    void drawImage();
    void drawVisibleRect(CDC& dc);
    void show();

    MapOwner* m_owner = nullptr;
    DisplayDoc* m_doc = nullptr;
    int m_imageWidth = 0;
    int m_imageHeight = 0;
    MapGeometry m_geometry;
    std::vector<std::unique_ptr<DiscardImage>> m_reduced;
    std::unique_ptr<CBufferDC> m_buffer;
    bool m_stale = true;
    bool m_shown = false;
    int m_x = 0, m_y = 0, m_w = 0, m_h = 0;
    bool m_dragging = false;
    bool m_moving = false;
    CPoint m_last;
    int m_closing = 0;
};

} // namespace blotara
