// drawobj/MLine.h -- the straight-line draw object, with an optional band at its line width.
#pragma once

#include "drawobj/MDrawObjectExt.h"

class MLine : public MSingle {
    DECLARE_DYNCREATE(MLine)
public:
    MLine();
    MLine(CPoint first, CPoint second);
    MLine(const MLine& source);

    void Serialize(drawobj::ObjectWriter& ar) const override;
    void Serialize(drawobj::ObjectReader& ar) override;

    void getBoundingRect(CRect& rect) override;
    void getInvalidRect(CRect& rect) override;
    PointList getPoints() override { return {&m_first, &m_second}; }
    int getType() const override { return 1001; }
    using MDrawObject::draw;
    void draw(CDC* dc, BOOL selected, int dragOutline) override;
    BOOL hitTest(CPoint point) override;
    std::string assignAutoName(ObjectNaming* manager) override;
    std::string getTypeName() const override { return "Line"; }
    void setLeft(int x) override;
    void setTop(int y) override;
    void setRight(int x) override;
    void setBottom(int y) override;

private:
    /// The box of the band ends on both sides, mapped to the image, before widening.
    CRect bandBox() const;
    void bandEnds(int distance, CPoint& a, CPoint& b) const;
    void setEnd(CPoint& end, CPoint image);

    CPoint m_first;
    CPoint m_second;
};
