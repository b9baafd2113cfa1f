// tools/SelectTools.h -- the select tool, which leaves every event to the object manager, and the
// multi-select tool's rubber band.
#pragma once

#include <drawobj/Tool.h>

class SelectTool : public Tool {
    DECLARE_DYNAMIC(SelectTool)
public:
    SelectTool();

    MDrawObject* createObject() override { return nullptr; }
    std::string getDisplayName() const override { return "Select"; }
    unsigned getId() const override { return 916; }
};

class GroupTool : public Tool {
    DECLARE_DYNAMIC(GroupTool)
public:
    GroupTool();

    /// The dashed band, inverted.
    void drawTracking(CDC* dc) override;
    int mouseMove(unsigned flags, CPoint point) override;
    int lButtonDown(unsigned flags, CPoint point) override;
    int lButtonUp(unsigned flags, CPoint point) override;
    int keyDown(unsigned key, unsigned repeat, unsigned flags) override;
    int keyUp(unsigned key, unsigned repeat, unsigned flags) override;
    /// Always null: the objects under the band belong to the manager, so they cannot also become
    /// the members of a new group; the band's gesture selects them instead.
    MDrawObject* createObject() override { return nullptr; }
    std::string getDisplayName() const override { return "MultiSelect"; }
    unsigned getId() const override { return 904; }
    std::string getName() const override { return "grouptool"; }

protected:
    CRect band(CPoint corner) const;

    CPoint m_start;
    CPoint m_end;
    CPoint m_previousEnd;
    int m_tracking = 0;
    int m_shiftMode = 0;
};
