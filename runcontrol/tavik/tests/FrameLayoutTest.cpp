// FrameLayoutTest.cpp -- the share of the main frame's client area each page part gets.
#include <tavikcore/FrameLayout.h>

#include <gtest/gtest.h>

TEST(FrameLayout, TheSplitterTakesWhatTheRowsBelowItLeaveAndTheRunImageHalfItsPage)
{
    struct Case {
        int client, statusBar, buttonBar, splitter;
    } cases[] = {{400, 20, 30, 323}, {400, 0, 30, 343}, {60, 20, 30, 0}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.client);
        EXPECT_EQ(tavik::plateSplitterHeight(c.client, c.statusBar, c.buttonBar), c.splitter);
    }
    EXPECT_EQ(tavik::runImageHeight(600), 300);
    EXPECT_EQ(tavik::runImageHeight(601), 300);
    EXPECT_EQ(tavik::runImageHeight(-5), 0);
}
