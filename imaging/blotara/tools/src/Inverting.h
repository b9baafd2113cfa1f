// Inverting.h -- the drawing state of rubber bands: pixels under the figure are inverted, so the
// same figure drawn again gives the picture back; everything changed is restored on leaving.
#pragma once

#include <ui/DC.h>

namespace tools {

class InvertingScope {
public:
    /// Outlines only (null brush, transparent background) unless `keepBrush`; `pen` is selected
    /// for the scope when given.
    explicit InvertingScope(CDC* dc, CPen* pen = nullptr, bool keepBrush = false) : m_dc(dc)
    {
        m_rop = dc->SetROP2(R2_NOT);
        if (!keepBrush) {
            m_brush = dc->SelectStockObject(NULL_BRUSH);
            m_bkMode = dc->SetBkMode(TRANSPARENT);
        }
        if (pen)
            m_pen = dc->SelectObject(pen);
    }
    ~InvertingScope()
    {
        if (m_pen)
            m_dc->SelectObject(m_pen);
        if (m_brush) {
            m_dc->SelectObject(static_cast<CBrush*>(m_brush));
            m_dc->SetBkMode(m_bkMode);
        }
        m_dc->SetROP2(m_rop);
    }
    InvertingScope(const InvertingScope&) = delete;
    InvertingScope& operator=(const InvertingScope&) = delete;

private:
    CDC* m_dc;
    int m_rop = R2_COPYPEN;
    CGdiObject* m_brush = nullptr;
    int m_bkMode = OPAQUE;
    CPen* m_pen = nullptr;
};

inline void line(CDC* dc, CPoint a, CPoint b)
{
    dc->MoveTo(a);
    dc->LineTo(b);
}

/// The rectangle of two corners, ordered.
inline CRect between(CPoint a, CPoint b)
{
    CRect r(a.x, a.y, b.x, b.y);
    r.NormalizeRect();
    return r;
}

} // namespace tools
