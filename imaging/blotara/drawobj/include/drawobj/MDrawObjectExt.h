// drawobj/MDrawObjectExt.h -- draw objects with a name label and a comment label that follow them.
#pragma once

#include "drawobj/MText.h"

class MDrawObjectExt : public MDrawObject {
    DECLARE_DYNCREATE(MDrawObjectExt)
public:
    MDrawObjectExt();
    MDrawObjectExt(const MDrawObjectExt& source);
    ~MDrawObjectExt() override;

    void Serialize(drawobj::ObjectWriter& ar) const override;
    void Serialize(drawobj::ObjectReader& ar) override;

    void drawName(CDC* dc, BOOL selected) override;
    void drawComment(CDC* dc, BOOL selected) override;
    BOOL setShowName(BOOL show) override;
    BOOL getShowName() const override { return m_nameLabel.isVisible(); }
    BOOL setShowComment(BOOL show) override;
    BOOL getShowComment() const override { return m_commentLabel.isVisible(); }
    BOOL setNamePosition(int code) override;
    int getNamePosition() const override { return m_nameLabel.getPosition(); }
    BOOL setCommentPosition(int code) override;
    int getCommentPosition() const override { return m_commentLabel.getPosition(); }
    void moveBy(CPoint from, CPoint to) override;
    void dragTo(CPoint from, CPoint to) override;
    BOOL setName(const std::string& name) override;
    BOOL setText(const std::string& text) override;
    void setMapper(ObjectView* view) override;

    MTextLebel* getNameLabel() { return &m_nameLabel; }
    BOOL setNameLabel(const MTextLebel* label);
    MTextLebel* getCommentLabel() { return &m_commentLabel; }
    BOOL setCommentLabel(const MTextLebel* label);

    /// The font the labels of new objects get.
    static void setDefaultLabelFont(const CLogFont* font);

protected:
    /// Both labels placed again on the current bounding rectangle with their own codes.
    void placeLabels();
    /// The invalid box of a shape joined with its shown labels.
    void joinShownLabels(CRect& rect);

    MTextLebel m_nameLabel;
    MTextLebel m_commentLabel;
};

/// The base of every single-shape object; a labelled object under its own class name.
class MSingle : public MDrawObjectExt {
    DECLARE_DYNCREATE(MSingle)
public:
    MSingle() = default;
    MSingle(const MSingle& source) = default;
};
