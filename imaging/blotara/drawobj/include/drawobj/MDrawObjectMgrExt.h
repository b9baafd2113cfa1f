// drawobj/MDrawObjectMgrExt.h -- the manager the store-backed, list and program managers build
// on: it tells moved objects (and so their quantitation states) when a mouse move begins and by
// how much it moved, and tells each object through onSelect whether it is selected.
#pragma once

#include "drawobj/MDrawObjectMgr.h"

class MDrawObjectMgrExt : public MDrawObjectMgr {
    DECLARE_DYNCREATE(MDrawObjectMgrExt)
public:
    /// Stages of a move told to the moved objects.
    static constexpr Notifier::TXSTATE kMoveStarted{0};
    static constexpr Notifier::TXSTATE kMoveEnded{1};

    MDrawObjectMgrExt() = default;
    ~MDrawObjectMgrExt() override = default;

    std::string getFactoryName() const override { return "MDrawObjectMgrExt"; }
    int getFactoryId() const override { return 705; }
    /// Selects without repainting the views.
    int selectAll() override;
    /// Objects in the rectangle that are already selected leave the selection, the others join it.
    int selectInRect(const CRect& rect) override;
    /// Refused while the selection is locked.
    int extendSelectionAt(CPoint point) override;

    /// A single object is hidden as code 36, several as 37.
    int hideSelection() override;
    /// One name is announced as code 37 here, several as 36.
    int hideObjectsByName(const Names& names) override;

    int lButtonDown(unsigned flags, CPoint point) override;
    int lButtonUp(unsigned flags, CPoint point) override;

protected:
    void selected(MDrawObject& object) override { object.onSelect(1); }
    void deselected(MDrawObject& object) override { object.onSelect(0); }

private:
    /// The objects a mouse move carries: the single selection, or the multiple one, never both.
    Selection movers() const;
    /// Toggles the object's marks and tells it whether it is now selected.
    void mark(MDrawObject* object, bool isSelected);

    CPoint m_pressPoint;
};
