// plotkit/GraphTitle.h -- the title of a graph document: a set text, or the series' names.
#pragma once

#include "plotkit/Types.h"

#include <ui/DC.h>
#include <ui/Document.h>
#include <ui/LogFont.h>

#include <string>

namespace plotkit {
class GraphOwner;
}

class CGraphTitle : public CDocument {
    DECLARE_DYNAMIC(CGraphTitle)
public:
    explicit CGraphTitle(const plotkit::GraphOwner* owner) : m_owner(owner) { }
    CGraphTitle& operator=(const CGraphTitle& other);

    /// Sets the text and tells the title's views (hint 7).
    void vSetTitle(const char* title);
    void vSetFont(CLogFont font) { m_font = font; }
    const CLogFont& GetFont() const { return m_font; }
    /// The text, or "[name] " for each graph of the owner when there is none.
    std::string GetTitleString() const;
    virtual int iGetWndHeight(CDC& dc);
    virtual void draw(CDC& dc, const CRect& rect, const CDblRange& range);

private:
    const plotkit::GraphOwner* m_owner;
    std::string m_title;
    CLogFont m_font{100, "Arial", 0};
};
