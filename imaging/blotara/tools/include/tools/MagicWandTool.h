// tools/MagicWandTool.h -- the magic wand: a click hands a seed object to the tool's owner (the
// quantitation coordinator), which grows a region from it or takes a threshold.
#pragma once

#include <drawobj/Tool.h>

class MagicWandTool : public Tool {
    DECLARE_DYNAMIC(MagicWandTool)
public:
    MagicWandTool();

    /// A tiny inverted circle around the seed while the button is held.
    void drawTracking(CDC* dc) override;
    int lButtonDown(unsigned flags, CPoint point) override;
    /// Tells the owner action 0 with the new seed, hands the seed to the manager unselected, then
    /// tells the owner action 1.
    int lButtonUp(unsigned flags, CPoint point) override;
    MDrawObject* createObject() override;
    std::string getDisplayName() const override { return "MagicWand"; }
    unsigned getId() const override { return 918; }
    std::string getName() const override { return "MagicWandTool"; }

private:
    int m_state = 0;
    CPoint m_seed;
    int m_shiftAtRelease = 0;
};
