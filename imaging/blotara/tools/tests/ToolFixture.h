// ToolFixture.h -- a 400 x 300 image without a window: an object manager on a view that hands out
// one recording device context and records repaint requests, an owner that records what it is
// told, and message boxes collected as text.
#pragma once

#include <drawobj/MDrawObjectMgr.h>
#include <drawobj/Tool.h>
#include <drawobj/ToolView.h>
#include <ui/DC.h>
#include <ui/MessageBox.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

class FakeImageView : public ToolView {
public:
    CDC* getImageDC() override { return &dc; }
    void releaseImageDC(CDC*) override { }
    double getZoom() const override { return 1.0; }
    CSize getImageSize() const override { return {400, 300}; }
    void invalidateImageRect(const CRect& rect) override { invalidated.push_back(rect); }
    void setCapture() override { captured = true; }
    void releaseCapture() override { captured = false; }
    void setCursor(const ToolCursor&) override { }

    CRecordingDC dc{96, CSize(400, 300)};
    std::vector<CRect> invalidated;
    bool captured = false;
};

/// Records each two-argument action with the object it named.
class RecordingOwner : public Notifier {
public:
    struct Told {
        unsigned action;
        Notifier* object;
    };
    using Notifier::doAction;
    void doAction(unsigned action, Notifier* object) override { told.push_back({action, object}); }
    std::vector<Told> told;
};

class ToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager.setView(&view);
        m_oldBox = ui::setMessageBoxHandler([this](std::string_view text, unsigned) {
            messages.emplace_back(text);
            return IDOK;
        });
    }
    void TearDown() override { ui::setMessageBoxHandler(m_oldBox); }

    std::size_t objectCount() { return manager.getObjectList().size(); }
    MDrawObject* lastObject()
    {
        return manager.getObjectList().empty() ? nullptr : manager.getObjectList().back().get();
    }
    CRect box(MDrawObject* object)
    {
        CRect r;
        object->getBoundingRect(r);
        return r;
    }

    /// Press at `from`, a move and the release at `to`, with `keys` (MK_SHIFT) held throughout.
    static void drag(Tool& tool, CPoint from, CPoint to, unsigned keys = 0)
    {
        tool.lButtonDown(MK_LBUTTON | keys, from);
        tool.mouseMove(MK_LBUTTON | keys, to);
        tool.lButtonUp(keys, to);
    }

    FakeImageView view;
    MDrawObjectMgr manager;
    std::vector<std::string> messages;

private:
    ui::MessageBoxHandler m_oldBox;
};
