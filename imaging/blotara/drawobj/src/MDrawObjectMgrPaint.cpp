// MDrawObjectMgrPaint.cpp -- painting the objects on the view, and the image areas to paint again.
// Areas grow by the handles' size (more when zoomed out, where a handle covers more image
// pixels), so that handles drawn around an object are wiped with it.
#include "drawobj/MDrawObjectMgr.h"

#include "drawobj/ObjectView.h"

// Paints the manager's objects with their names and comments and tells the view which image areas
// need painting again. A full draw and the repaint of a single object share one routine that asks
// the selection whether to show marks, while toggling marks draws an object as selected whatever
// its state. Without a view, the calls that need one do nothing.
void MDrawObjectMgr::paintObject(CDC* dc, MDrawObject* object)
{
    if (!bGetEnableDrawFlag() || !dc || !object)
        return;
    object->draw(dc, isSelected(object), 0);
    if (m_showNames)
        object->drawName(dc, 1);
    if (m_showComments)
        object->drawComment(dc, 1);
}

void MDrawObjectMgr::draw(CDC* dc)
{
    if (!bGetEnableDrawFlag() || !dc)
        return;
    if (m_view)
        MDrawObject::setDisplayScale(m_view->getZoom() * 2.0);
    for (auto& o : m_objects)
        paintObject(dc, o.get());
}

void MDrawObjectMgr::drawObject(MDrawObject* object)
{
    if (!m_view || !object)
        return;
    if (CDC* dc = m_view->getImageDC()) {
        paintObject(dc, object);
        m_view->releaseImageDC(dc);
    }
}

// Callers use this same call to put marks on and to take them off, so it has to be paired with
// each change of the selection; an extra call would upset the marks.
void MDrawObjectMgr::toggleSelectionMarks(MDrawObject* object)
{
    if (!m_view || !object)
        return;
    CDC* dc = m_view->getImageDC();
    if (!dc)
        return;
    object->draw(dc, 1, 0);
    if (m_showNames)
        object->drawName(dc, 1);
    if (m_showComments)
        object->drawComment(dc, 1);
    m_view->releaseImageDC(dc);
}

// Returns 1 if the setting was already so and 0 after a change. The default is changed along with
// the present objects.
int MDrawObjectMgr::setShowNames(int show)
{
    if (show == m_showNames)
        return 1;
    m_showNames = show;
    MDrawObject::setDefaultShowName(show);
    for (auto& o : m_objects)
        o->setShowName(show);
    if (m_autoRefresh)
        refreshViews();
    return 0;
}

int MDrawObjectMgr::setShowComments(int show)
{
    if (show == m_showComments)
        return 1;
    m_showComments = show;
    MDrawObject::setDefaultShowComment(show);
    for (auto& o : m_objects)
        o->setShowComment(show);
    if (m_autoRefresh)
        refreshViews();
    return 0;
}

// Grows the caller's own rectangle, so passing it in twice widens it twice. If a handle were 3
// pixels, the margin would be 6 at zoom 1 and 6 / 0.5 + 1 = 13 at zoom 0.5; the added 1 makes up
// for the truncation.
void MDrawObjectMgr::invalidateRect(CRect& rect)
{
    if (!m_view || rect.IsRectEmpty())
        return;
    int margin = 2 * kHandleSize;
    const double zoom = m_view->getZoom();
    if (zoom < 1.0 && zoom > 0.0)
        margin = static_cast<int>(2 * kHandleSize / zoom) + 1;
    rect.InflateRect(margin, margin);
    m_view->invalidateImageRect(rect);
}

void MDrawObjectMgr::invalidateObject(MDrawObject* object)
{
    if (!m_view || !object)
        return;
    CRect r;
    object->getInvalidRect(r);
    if (r.IsRectEmpty())
        return;
    const int grow = 2 * (kHandleSize + object->getPenSize());
    r.InflateRect(grow, grow);
    m_view->invalidateImageRect(r);
}

void MDrawObjectMgr::setRedraw(int redraw)
{
    m_redraw = redraw;
    if (m_autoRefresh)
        refreshViews();
}

void MDrawObjectMgr::refreshViews(MDrawObject*)
{
    if (m_view && !GetViews().empty())
        UpdateAllViews(m_view->documentView(), 0, nullptr);
}

CRect MDrawObjectMgr::repaintRect(MDrawObject& object)
{
    CRect r;
    object.getBoundingRect(r);
    // An empty rectangle stays empty, so that invalidateRect ignores it; inflating it would give
    // it an area.
    if (!r.IsRectEmpty())
        r.InflateRect(object.getLineWidth(), object.getLineWidth());
    return r;
}
