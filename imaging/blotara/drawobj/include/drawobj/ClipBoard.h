// drawobj/ClipBoard.h -- the magic-wand seed, a transient object recording one click, and the
// process-wide clipboard of draw objects, separate from the system clipboard.
#pragma once

#include "drawobj/MDrawObject.h"

#include <memory>
#include <vector>

class MDrawObjectMgr;

/// One click of the magic-wand tool; drawn as a small circle, never stored and never copied.
class DOMagicWand : public MDrawObject {
    DECLARE_DYNAMIC(DOMagicWand)
public:
    DOMagicWand(CPoint point, BOOL shiftClick);

    void getBoundingRect(CRect& rect) override;
    PointList getPoints() override { return {&m_seed}; }
    int getType() const override { return 1013; }
    using MDrawObject::draw;
    void draw(CDC* dc, BOOL selected, int dragOutline) override;
    BOOL hitTest(CPoint point) override;
    BOOL setShowName(BOOL show) override;
    std::string getTypeName() const override { return "MagicWand"; }

    CPoint getSeed() const { return m_seed; }
    BOOL isShiftClick() const { return m_shiftClick; }

private:
    CPoint m_seed;
    BOOL m_shiftClick;
};

/// Deep copies of the objects of the last cut or copy, and the manager they came from.
class ClipBoard {
public:
    using Objects = std::vector<std::unique_ptr<MDrawObject>>;

    static void clear();
    /// Null keeps the clipboard; otherwise it holds a copy of every object that can be cloned (an
    /// empty list empties it). The caller keeps its list and its objects.
    static BOOL setObjects(const std::vector<MDrawObject*>* objects);
    /// The copies, or null when the clipboard is empty.
    static const Objects* getObjects();
    static void setSource(MDrawObjectMgr* manager);
    static MDrawObjectMgr* getSource();
};
