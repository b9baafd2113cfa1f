// display/DispXFrame.h -- the outer window of one image display: it owns the zooming view (which
// owns the canvas), two ruler bars and a corner square, keeps the callbacks through which they
// report to their container, and lays the view out over its whole client area (the bars and the
// square always get size 0).
#pragma once

#include "display/DispXCanvas.h"
#include "display/DispXView.h"
#include "display/DispXWnd.h"

#include <functional>
#include <string>

class Img;

namespace blotara {

class DisplayDoc;

class DispXView;
class DispXCanvas;
class DispXRuler;
class DispXSquare;

class DispXFrame : public DispXWnd, public ViewHolder, public CanvasFrame {
    DECLARE_DYNAMIC(DispXFrame)
public:
    using StatusCallback = std::function<void(void* context, DispXFrame* frame, unsigned flags, int x, int y,
                                              unsigned message, int mode, const std::string& text)>;
    using HintCallback = std::function<void(void* context, DispXFrame* frame, int command)>;
    using ActivationCallback = std::function<void(void* context, DispXFrame* frame, int active)>;
    using EventCallback = std::function<void(void* context, DispXFrame* frame, CObject* event)>;

    /// Creates the frame window in `rect` of `parent`, then the view and its canvas over `image`
    /// of `doc` (`channel` -1: the document as a whole). A failure leaves state 1 and no view.
    DispXFrame(Img* image, wxWindow* parent, const CRect& rect, DisplayDoc* doc, int channel);
    ~DispXFrame() override;

    DispXView* GetView() const { return m_view; }
    DispXCanvas* GetCanvas() const;
    DispXCanvas* GetActiveCanvas() const { return m_activeCanvas; }
    void SetActiveCanvas(DispXCanvas* c) { m_activeCanvas = c; }

    void SetContext(void* context) { m_context = context; }
    void* GetContext() const { return m_context; }
    void SetStatusCallback(StatusCallback cb) { m_status = std::move(cb); }
    void SetHintCallback(HintCallback cb) { m_hint = std::move(cb); }
    void SetActivationCallback(ActivationCallback cb) { m_activation = std::move(cb); }
    void SetEventCallback(EventCallback cb) { m_event = std::move(cb); }
    bool HasStatusCallback() const override { return static_cast<bool>(m_status); }

    void ReportStatus(unsigned flags, int x, int y, unsigned message, int mode,
                      const std::string& text) override;
    void ReportHint(int command);
    void ReportActivation(int active);
    /// Hands an event to the owner when both the callback and the context are set.
    void SendEvent(CObject* event) override;
    wxWindow* holderWindow() override { return this; }

    /// The window of the container that made the frame (the container sets it); the window above
    /// it is the display manager or the split window the display lives in.
    void SetOwner(wxWindow* owner) { m_owner = owner; }
    wxWindow* GetOwner() const override { return m_owner; }
    Notifier* frameNotifier() const override { return GetAttachedNotifier(); }
    DispXSquare* GetCornerSquare() const { return m_square; }
    DispXRuler* GetTopRuler() const { return m_topRuler; }
    DispXRuler* GetLeftRuler() const { return m_leftRuler; }

    /// Switches the canvas between the overlay of all channels (1) and one channel and tells its
    /// map window; repaints the canvas at once when `repaint` is not 0 (the side-by-side layout
    /// shows its views afterwards, so it passes 0).
    void setDisplayMode(int mode, int repaint);
    /// Moves the frame to the rectangle's left and top with its right and bottom as the size.
    void setPlacement(const CRect& r);

protected:
    void OnSize(UINT, int, int) override;

private:
    void destroyChildren();

    DispXView* m_view = nullptr;
    DispXSquare* m_square = nullptr;
    DispXRuler* m_topRuler = nullptr;
    DispXRuler* m_leftRuler = nullptr;
    wxWindow* m_owner = nullptr;
    DispXCanvas* m_activeCanvas = nullptr;
    void* m_context = nullptr;
    StatusCallback m_status;
    HintCallback m_hint;
    ActivationCallback m_activation;
    EventCallback m_event;
};

} // namespace blotara
