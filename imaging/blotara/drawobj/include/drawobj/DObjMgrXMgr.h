// drawobj/DObjMgrXMgr.h -- a store-bound manager for the merged display of several channels:
// while linking is on, the channel managers' objects are painted, hit and selected here too.
#pragma once

#include "drawobj/DObjMgrWithDB.h"

#include <vector>

class DObjMgrXMgr : public DObjMgrWithDB {
    DECLARE_DYNCREATE(DObjMgrXMgr)
public:
    DObjMgrXMgr();
    ~DObjMgrXMgr() override;

    /// Appends a channel manager; FALSE (nothing linked) for null, this manager, or a manager that
    /// already reaches this one through its links.
    BOOL addLinkedManager(MDrawObjectMgr* manager);
    void setLinking(int linking) { m_linking = linking != 0 ? 1 : 0; }
    int getLinking() const { return m_linking; }

    const std::vector<MDrawObjectMgr*>& linkedManagers() const override { return m_linked; }
    void unlinkManager(MDrawObjectMgr* manager) override;

    int selectAll() override;
    int selectInRect(const CRect& rect) override;
    MDrawObject* selectObject(MDrawObject* object) override;
    MDrawObject* hitTest(CPoint point) override;

    using MDrawObjectMgr::draw;
    void draw(CDC* dc) override;
    int mouseMove(unsigned flags, CPoint point) override;

    BOOL OnCloseDocument() override;

private:
    std::vector<MDrawObjectMgr*> m_linked;
    int m_linking = 1;
};
