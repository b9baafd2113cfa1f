// drawobj/MText.h -- text objects and the labels that show the names and comments of other objects.
#pragma once

#include "drawobj/MDrawObject.h"

#include <ui/LogFont.h>

class MText : public MDrawObject {
    DECLARE_DYNCREATE(MText)
public:
    MText();
    /// corner2 starts as an estimate for a 10-point font until the text is first measured.
    MText(const std::string& text, CPoint point);
    MText(const MText& source);
    ~MText() override;

    void Serialize(drawobj::ObjectWriter& ar) const override;
    void Serialize(drawobj::ObjectReader& ar) override;

    void getBoundingRect(CRect& rect) override;
    void getInvalidRect(CRect& rect) override;
    PointList getPoints() override { return {&m_corner1, &m_corner2}; }
    int getType() const override { return 1011; }
    using MDrawObject::draw;
    void draw(CDC* dc, BOOL selected, int tracking) override;
    BOOL hitTest(CPoint point) override;
    BOOL setShowName(BOOL show) override;
    std::string assignAutoName(ObjectNaming* manager) override;
    std::string getTypeName() const override { return "Text"; }
    void moveBy(CPoint from, CPoint to) override { dragTo(from, to); }
    void dragTo(CPoint from, CPoint to) override;
    void setMapper(ObjectView* view) override { m_view = view; }

    /// The font record with its point size recomputed from the height.
    const CLogFont* getFont();
    void setFont(const CLogFont* font);
    CPoint getCorner1() const { return m_corner1; }
    CPoint getCorner2() const { return m_corner2; }
    void setCorner1(CPoint corner) { m_corner1 = corner; }

    static void setDefaultFont(const CLogFont* font);
    /// The record new text objects and labels start from: 10 points, weight 400, "Arial", the
    /// window-text colour, and the LOGFONT height holding whole points.
    static CLogFont initialFont();

protected:
    /// Measures the text and sets corner2; the text box.
    CRect textBox();
    /// The LOGFONT realised for measuring and drawing: height × 8 / 5.
    LOGFONT drawingFont() const;
    void boxCorners(const CRect& box, CPoint corners[4]) const;

    CPoint m_corner1;
    CPoint m_corner2;
    ObjectView* m_view = nullptr;
    CLogFont m_font;
};

// The name is also the tag this object is archived under in object files, so its spelling stays.
class MTextLebel : public MText {
    DECLARE_DYNCREATE(MTextLebel)
public:
    MTextLebel();
    MTextLebel(const MTextLebel& source) = default;
    /// Deletes the label's owner, which a label holds on its own.
    ~MTextLebel() override;

    void Serialize(drawobj::ObjectWriter& ar) const override;
    void Serialize(drawobj::ObjectReader& ar) override;

    BOOL setPosition(int code)
    {
        m_position = code;
        return 1;
    }
    int getPosition() const { return m_position; }
    /// Stores the code and moves the label to its place on `objectRect`.
    void placeAt(const CRect* objectRect, int code);
    /// Every displayed field of `source`; owner, grabbed point and the record-only names stay.
    MTextLebel& assign(const MTextLebel& source);

private:
    int m_position = 5;
};
