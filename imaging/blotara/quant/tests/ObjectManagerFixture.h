// ObjectManagerFixture.h -- the object tests' common ground: the program's object manager on a
// 400 x 300 image whose view records what is drawn, its rectangles, and six of them in two rows.
#pragma once

#include <drawobj/MRect.h>
#include <drawobj/ObjectView.h>
#include <quant/BLOTARA41MDrawObjectMgr.h>
#include <ui/DC.h>

#include <memory>
#include <string>
#include <vector>

namespace objecttest {

class RecordingView : public ObjectView {
public:
    CDC* getImageDC() override { return &dc; }
    void releaseImageDC(CDC*) override { }
    double getZoom() const override { return 1.0; }
    CSize getImageSize() const override { return {400, 300}; }
    bool getCursorScreenPos(CPoint&) const override { return false; }
    CRect getCanvasScreenRect() const override { return {0, 0, 400, 300}; }
    CRecordingDC dc;
};

// The view is made before the manager that draws on it and goes after it.
struct ViewHolder {
    RecordingView view;
};

/// A rectangle named `name` from `from` to `to`.
inline std::unique_ptr<MDrawObject> box(const std::string& name, CPoint from, CPoint to)
{
    auto r = std::make_unique<MRect>(from, to);
    r->setName(name);
    return r;
}

/// Six 40 x 30 rectangles in two rows, entered out of order as r1 to r6: along the rows they read
/// r2, r6, r4, then r5, r3, r1.
inline MFactory::ObjectArray sixInTwoRows()
{
    const int places[][2] = {{200, 100}, {10, 10}, {100, 100}, {200, 12}, {10, 98}, {100, 8}};
    MFactory::ObjectArray boxes;
    for (int i = 0; i < 6; ++i)
        boxes.push_back(box("r" + std::to_string(i + 1), CPoint(places[i][0], places[i][1]),
                            CPoint(places[i][0] + 40, places[i][1] + 30)));
    return boxes;
}

/// The program's manager of channel role `role` on the recording view.
class ProgramManager : public ViewHolder, public BLOTARA41MDrawObjectMgr {
public:
    explicit ProgramManager(int role = kSingleImage)
    {
        setView(&view);
        setChannelRole(role);
    }
    /// Adds through the program's add (boundary test, names, name map); answers the objects held.
    std::size_t addAll(MFactory::ObjectArray objects)
    {
        addObjects(objects, 0);
        return m_objects.size();
    }
    MDrawObject* add(const std::string& name, CPoint from, CPoint to)
    {
        MFactory::ObjectArray one;
        one.push_back(box(name, from, to));
        MDrawObject* object = one.back().get();
        addAll(std::move(one));
        return object;
    }
    void select(const std::vector<std::string>& names)
    {
        resetSelection();
        for (const std::string& name : names)
            extendSelectionByName(name);
    }
    /// The object named `name` now, or null.
    MDrawObject* named(const std::string& name) const
    {
        for (const auto& object : m_objects)
            if (object->getName() == name)
                return object.get();
        return nullptr;
    }
};

} // namespace objecttest
