// ImageDC.h -- the view's device context for one drawing step of the mouse tools (a band, an
// outline), given back to the view on every way out.
#pragma once

#include "drawobj/ObjectView.h"

namespace drawobj {

/// A device context of the view for the scope of one drawing step; null without a view or DC.
class ImageDC {
public:
    explicit ImageDC(ObjectView* view) : m_view(view), m_dc(view ? view->getImageDC() : nullptr) { }
    ~ImageDC()
    {
        if (m_dc)
            m_view->releaseImageDC(m_dc);
    }
    ImageDC(const ImageDC&) = delete;
    ImageDC& operator=(const ImageDC&) = delete;
    CDC* get() const { return m_dc; }

private:
    ObjectView* m_view;
    CDC* m_dc;
};

} // namespace drawobj
