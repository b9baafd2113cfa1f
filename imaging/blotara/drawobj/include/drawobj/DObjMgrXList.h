// drawobj/DObjMgrXList.h -- a channel's store-bound manager linked to other managers (the merged
// layer): while linking is on, their objects are drawn, hit and selected in this manager's view
// beside its own.
#pragma once

#include "drawobj/ChannelHolder.h"
#include "drawobj/DObjMgrWithDB.h"

#include <vector>

class DObjMgrXList : public DObjMgrWithDB {
    DECLARE_DYNCREATE(DObjMgrXList)
public:
    DObjMgrXList();
    ~DObjMgrXList() override;

    /// Appends `manager` to the linked managers; FALSE (nothing linked) for null, this manager, or
    /// a manager that already reaches this one through its links.
    BOOL addLinkedManager(MDrawObjectMgr* manager);
    void setLinking(int linking) { m_linking = linking; }
    int getLinking() const { return m_linking; }
    int getLinkedSelection() const { return m_linkedSelection; }
    /// The channel-document holder that repaints the other channels after a drag.
    void setHolder(ChannelHolder* holder) { m_holder = holder; }
    ChannelHolder* getHolder() const { return m_holder; }

    const std::vector<MDrawObjectMgr*>& linkedManagers() const override { return m_linked; }
    void unlinkManager(MDrawObjectMgr* manager) override;

    int selectAll() override;
    int selectInRect(const CRect& rect) override;
    MDrawObject* selectObject(MDrawObject* object) override;
    MDrawObject* hitTest(CPoint point) override;
    /// A channel manager keeps no undo records of its own: these answer 0.
    int redo() override;
    int undo() override;
    int recordUndo(int code) override;

    using MDrawObjectMgr::draw;
    void draw(CDC* dc) override;
    int mouseMove(unsigned flags, CPoint point) override;
    int lButtonUp(unsigned flags, CPoint point) override;

    BOOL OnCloseDocument() override;

private:
    std::vector<MDrawObjectMgr*> m_linked;
    int m_linking = 1;
    int m_linkedSelection = 0;
    ChannelHolder* m_holder = nullptr;
};
