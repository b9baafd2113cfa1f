// display/DispXCanvas.h -- the child window that shows the pixels of one channel, or of all
// channels laid over one another, inside a zooming view. It is as large as the zoomed image (its
// window may cover only part of it, from `WindowOrigin` on); it draws what it shows into a picture
// of its own (the visible part only) and runs the mouse modes, whose marks it draws into that
// picture with inverting raster operations.
#pragma once

#include "display/CanvasRender.h"
#include "display/DispXMap.h"
#include "display/DispXWnd.h"
#include "display/GeoMapper.h"
#include "display/ModeText.h"
#include "display/MouseMode.h"
#include "display/ZoomRules.h"

#include <imag/ImgInfo.h>

#include <wx/image.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class CBufferDC;
class Img;

namespace blotara {

class DisplayDoc;

class DispXView;
class DispXFrame;
class DispXMagnifier;
class ObjectBoundsSource;

/// Numbers of the cursors the modes show (ui::setCursorResource); RegisterDisplayCursors supplies them.
enum DisplayCursor : int {
    kCursorSelect = 23001,
    kCursorMark,
    kCursorMeasure,
    kCursorEnlarge,
    kCursorReduce,
    kCursorZoomArea,
    kCursorPreviousArea,
    kCursorHand,
    kCursorMagnifier,
    kCursorScissors
};
/// Draws the display's cursors and registers them under their numbers.
void RegisterDisplayCursors();

/// A line a graph trace marks on the image (a line profile): endpoints in image pixels, colour.
struct HighlightSegment {
    std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    COLORREF colour = 0;
};

/// The display frame as the canvas of its view sees it (DispXFrame answers): the receiver attached
/// to the frame hears the canvas's mouse and keys first, the frame reports the status, and the
/// window that holds the frame may print.
/// The view as the canvas it holds sees it (DispXView answers): its window, its geometry and mouse
/// mode, and the zoom and scroll operations the canvas's commands and modes ask for.
class CanvasView {
public:
    /// The view as a window (the map and the magnifier lie on it) and as the view it is.
    virtual wxWindow* viewWindow() = 0;
    virtual DispXView* dispView() = 0;
    /// The view's zoom and scroll geometry.
    virtual const GeoMapper& geometry() const = 0;
    virtual CSize ClientSize() const = 0;
    virtual CPoint ViewToCanvasPoint(CPoint p) const = 0;
    virtual CPoint CanvasOrigin() const = 0;
    virtual int GetMouseMode() const = 0;
    virtual void SetMouseMode(int mode) = 0;
    virtual void SetMagnification(double factor) = 0;
    virtual void SetZoomAt(int x, int y, int numerator, int denominator) = 0;
    virtual void ZoomStep(int x, int y, int direction) = 0;
    virtual void ZoomToActualSize() = 0;
    virtual void FitToWindow(int redraw) = 0;
    virtual void PushZoomArea() = 0;
    virtual void PopZoomArea() = 0;
    virtual void ResetZoomArea() = 0;
    virtual void ScrollBy(int dx, int dy) = 0;
    virtual void ScrollToImagePos(int x, int y) = 0;
    virtual void UpdateLayout() = 0;
    virtual void RefreshView() = 0;
    virtual void ToggleMapWindow() = 0;

protected:
    ~CanvasView() = default;
};

class CanvasFrame {
public:
    virtual Notifier* frameNotifier() const = 0;
    virtual bool HasStatusCallback() const = 0;
    virtual void ReportStatus(unsigned flags, int x, int y, unsigned message, int mode,
                              const std::string& text) = 0;
    virtual wxWindow* GetOwner() const = 0;

protected:
    ~CanvasFrame() = default;
};

/// The window that holds a display frame, as a canvas asks it to print (DispXContainer answers).
class CanvasPrinter {
public:
    virtual bool OnFilePrint() = 0;

protected:
    ~CanvasPrinter() = default;
};

class DispXCanvas : public DispXWnd, public MapOwner {
public:
    DispXCanvas(Img* image, CanvasView* view, wxWindow* parent, bool ownsImage, DisplayDoc* doc, int channel);
    ~DispXCanvas() override;

    Img* GetImage() const { return m_image; }
    /// The document re-opened its file and replaced its images: the canvas reads `image` from now
    /// on. A canvas that owns its image keeps it.
    void SetImage(Img* image);
    DispXView* GetView() const { return m_view ? m_view->dispView() : nullptr; }
    /// The display frame of the canvas's view, or null (defined with the frame, which knows its view).
    DispXFrame* GetFrame() const;
    const ImgInfo& GetInfo() const { return m_info; }
    int ImageWidth() const override { return m_info.width; }
    int ImageHeight() const override { return m_info.height; }
    double PhysicalFactor() const { return m_physical.factor; }
    double ResolutionX() const { return m_physical.resolutionX; }
    double ResolutionY() const { return m_physical.resolutionY; }

    /// Canvas pixels count from the zoomed image's top-left corner; the window may start further
    /// in (`WindowOrigin`) when the zoomed image is larger than a window can be.
    CPoint WindowToImage(int x, int y, bool clamp) const;
    CPoint ImageToWindow(int x, int y) const;
    CRect GetVisibleImageRect() const;
    /// The canvas pixel at the window's top-left pixel.
    CPoint WindowOrigin() const;
    /// Where the whole canvas (the zoomed image) lies on the screen, part of it perhaps outside
    /// the window.
    CRect CanvasScreenRect() const;

    /// Draws the whole visible part again at once.
    void Redraw();
    /// The picture must be drawn again at the next paint.
    void MarkStale() { m_stale = true; }
    /// Takes the keyboard focus and hides the highlight segments.
    void TakeFocus();

    /// The height of the report header printed above the image, in page units.
    void SetPrintOffset(int offset) { m_printOffset = offset; }
    int PrintOffset() const { return m_printOffset; }
    /// Prints the container's selected region, or else the part of the image the view shows,
    /// onto a printer page below the print offset, at the image's physical size where the page
    /// allows; then the draw objects over it in the page mapping.
    void PrintImage(CDC* dc);
    /// The image part printed: the container's selected region when not empty, else the visible
    /// part (image pixels, right and bottom excluded).
    CRect PrintClip() const;
    /// The page scale (device pixels per image pixel) on `dc`; 0 when the page or image has none.
    double PrintScale(CDC* dc) const;
    /// The page mapping: image pixels of the printed region onto the page at `scale`, below the
    /// print offset, so that draw objects print in image coordinates over the image.
    void PrepareDC(CDC* dc, double scale);
    /// The document's title, marked "(Overlay))" in the overlay display.
    std::string PrintOptionsCaption() const;
    /// The Print Options dialog for this display over the program's main window.
    void PrintWithOptions();

    // ---- highlight segments: drawn over everything and taken off again by putting back the
    // pixels they covered, without drawing the picture again.
    void SetHighlightLines(std::span<const HighlightSegment> segments);
    void ShowHighlightLines(bool show);
    bool HighlightShown() const { return m_highlightShown; }
    std::size_t HighlightCount() const { return m_highlights.size(); }
    /// The canvas's picture of its visible part (canvas pixels from its origin) as it stands.
    wxImage Picture();
    CPoint PictureOrigin() const { return m_bufferRect.TopLeft(); }
    /// Draws into the picture in image pixels, the mapping draw objects use; rubber bands drawn
    /// there by inversion are shown by Refresh(false) and gone with the next fresh picture. Null
    /// while the canvas has no area.
    CDC* ImagePictureDC();

    // ---- map window
    void OpenMapWindow();
    void CloseMapWindow();
    void ToggleMapWindow();
    void UpdateMapWindow();
    void MoveMapWindowHome();
    DispXMap* GetMapWindow() const { return m_map; }

    // ---- modes
    void UpdateModeStatus(int mode);
    void ClearModeMarks();
    /// The canvas's command identifiers; TRUE for every identifier it knows.
    BOOL HandleCommand(int id);
    /// Check mark and enabled state of one of those identifiers as a menu about to show gives them.
    MenuItemState GetMenuItemState(int id) const;
    CRect SelectionFrame() const { return m_sel; }
    CRect CopyRegion() const { return m_copy; }
    const std::string& SelectionText() const { return m_selText; }
    const std::string& DistanceText() const { return m_distText; }
    const std::string& ZoomText() const { return m_zoomText; }
    const std::string& AreaText() const { return m_areaText; }
    const std::string& MagnifierText() const { return m_magText; }
    /// The open magnifier lens, or null.
    DispXMagnifier* GetMagnifier() const { return m_lens; }
    int Magnification() const { return m_magnification; }
    bool MagnifierFrozen() const { return m_frozen; }
    /// Where mode 13 finds draw objects; null for none.
    void SetObjectBounds(ObjectBoundsSource* source) { m_objects = source; }

    /// The image and its picture source for the map window and printing.
    CanvasSource MakeSource() override;

    // ---- what the overview map asks of its canvas
    int mapDisplayMode() const override { return GetDisplayMode(); }
    int mapChannel() const override { return GetChannelNumber(); }
    void refreshView() override;
    void scrollViewBy(int dx, int dy) override;
    void scrollViewTo(int x, int y) override;
    void toggleMap() override;

    DisplayDoc* GetDocument() const { return m_doc; }
    int GetChannel() const { return m_channel; }

protected:
    void OnDraw(CDC* dc) override;
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void OnLButtonDown(UINT flags, CPoint p) override;
    void OnLButtonUp(UINT flags, CPoint p) override;
    void OnLButtonDblClk(UINT flags, CPoint p) override;
    void OnMouseMove(UINT flags, CPoint p) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnKeyUp(UINT key, UINT repeat, UINT flags) override;

private:
    /// The frame of the canvas's view as the canvas talks to it, or null.
    CanvasFrame* frame() const;
    // The mouse modes run the canvas's marks and texts.
    friend class SelectMode;
    friend class LocatorMode;
    friend class DistanceMode;
    friend class ZoomStepMode;
    friend class ZoomAreaMode;
    friend class PanMode;
    friend class MagnifierMode;
    friend class CrossMode;
    friend class ToolMode;
    friend class CopyRegionMode;

    int m_printOffset = 0;
    /// The window above the container that made the display frame: a display manager, a split
    /// window or other; null without a container.
    wxWindow* layoutHolder() const;
    CRect visibleCanvasRect() const;
    void ensurePicture();
    void drawOverlays(CDC& dc);
    /// The buffer prepared for drawing in canvas pixels.
    CBufferDC* markDC();
    void showMarks();
    void report(unsigned flags, CPoint p, unsigned message, const std::string& text);
    void setCursor(int id);
    std::string zoomPercent() const;
    bool onCanvas(CPoint p) const;
    /// A point of the window in canvas pixels.
    CPoint fromWindow(CPoint windowPoint) const;

    /// What a highlight segment covers (canvas pixels): its endpoints' box widened by 2.
    CRect highlightRect(const HighlightSegment& s) const;
    void saveHighlightBackgrounds();
    void drawHighlightLines();
    void discardHighlights();
    void drawSelection(CDC& dc, const CRect& frame, bool copyRegion);
    void drawCross(CDC& dc, CPoint imagePoint);
    void drawDistance(CDC& dc, CPoint a, CPoint b);
    void drawAreaFrame(CDC& dc, CPoint anchor, CPoint current, ZoomFraction zoom);

    void selectDown(UINT flags, CPoint p);
    void selectMove(UINT flags, CPoint p);
    void selectUp(UINT flags, CPoint p);
    void locatorDown(UINT flags, CPoint p);
    void locatorMove(UINT flags, CPoint p);
    void locatorUp(UINT flags, CPoint p);
    std::string valueText(CPoint ip, UINT flags);
    void distanceDown(UINT flags, CPoint p);
    void distanceMove(UINT flags, CPoint p);
    void distanceUp(UINT flags, CPoint p);
    void copyDown(UINT flags, CPoint p);
    void copyMove(UINT flags, CPoint p);
    void copyUp(UINT flags, CPoint p);
    /// One zoom step about `p`; `reportZoom` tells the status the new zoom.
    void zoomClick(UINT flags, CPoint p, int direction, bool reportZoom);
    void areaDown(UINT flags, CPoint p);
    void areaMove(UINT flags, CPoint p);
    void areaUp(UINT flags, CPoint p);
    void previousDown(UINT flags, CPoint p);
    void previousUp(UINT flags, CPoint p);
    void panDown(UINT flags, CPoint p);
    void panMove(UINT flags, CPoint p);
    void panUp(UINT flags, CPoint p);
    void magnifierDown(UINT flags, CPoint p);
    void magnifierMove(UINT flags, CPoint p, bool fromKey);
    void magnifierUp(UINT flags, CPoint p);
    void magnifierKey(UINT key, UINT repeat, UINT flags);
    /// Where the canvas's origin lies in the view's client area.
    CPoint canvasInView() const;
    /// The image point a drawing tool gets: held to the image, whose far edge (x = width,
    /// y = height) a tool may reach, so that a shape dragged past it covers the last column or row.
    CPoint toolPoint(CPoint p) const;

    Img* m_image = nullptr;
    CanvasView* m_view = nullptr;
    bool m_ownsImage = false;
    DisplayDoc* m_doc = nullptr;
    int m_channel = -1;
    ImgInfo m_info;
    PhysicalScale m_physical;
    int m_magnifierX = 0;
    int m_magnifierY = 0;
    DispXMap* m_map = nullptr;
    ObjectBoundsSource* m_objects = nullptr;

    std::vector<HighlightSegment> m_highlights;
    struct SavedBackground {
        CPoint topLeft; // in the picture
        wxImage pixels;
    };
    std::vector<SavedBackground> m_highlightSaved;
    bool m_highlightShown = false;

    std::unique_ptr<CBufferDC> m_buffer;
    CRect m_bufferRect;
    bool m_stale = true;
    bool m_focusTaken = false;
    bool m_toolButtonDown = false;
    bool m_magnifying = false;
    bool m_painting = false;

    // mode 1 and 13
    CRect m_sel{-1, -1, -1, -1};
    CRect m_copy{-1, -1, -1, -1};
    bool m_dragging = false;
    CPoint m_pressMouse, m_curMouse, m_prevMouse;
    // mode 2
    CPoint m_mark{-1, -1};
    CPoint m_prevMark{-1, -1};
    bool m_tracking = false;
    // mode 3
    CPoint m_start{-1, -1};
    CPoint m_end{-1, -1};
    // modes 6 to 8
    CPoint m_anchor, m_current, m_previous;
    bool m_areaDragging = false;
    bool m_bigEnough = false;
    bool m_previousPressed = false;
    bool m_ctrlSwitch = false;
    bool m_panning = false;
    std::string m_savedZoomText, m_savedAreaText;
    // mode 9: the lens reads a copy of the canvas's picture taken at the press (view client
    // pixels), so what it shows stays put while the canvas does not paint.
    DispXMagnifier* m_lens = nullptr;
    CanvasPicture m_savedView;
    int m_magnification = 2;
    CRect m_limits;
    bool m_frozen = false;
    wxPoint m_savedCursor;
    CPoint m_lastMouse;
    CRect m_lastLens;

    std::string m_selText, m_valueText, m_distText, m_zoomText, m_copyText, m_areaText, m_magText, m_panText;
};

} // namespace blotara
