// GraphFrameActionsTest.cpp -- the graph and histogram frames against the program's actions: the
// menu bar each frame shows, its right-button menu, and every key of its table sent as the
// toolkit delivers it.
#include "GraphWindowFixture.h"

#include "../../../graphs/tests/HistogramFixture.h"
#include "../../../shell/wx/tests/ActionTableWalk.h"

#include <chrome/MainFrameActions.h>
#include <graphs/CBlotaraHistogramDoc.h>

#include <wx/menu.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace graphtest {
namespace {

class GraphFrameActions : public GraphWindowTest {
protected:
    std::string histogramFile()
    {
        const std::string path = (root / "bins.hst").string();
        CBlotaraHistogramDoc doc;
        doc.OnNewDocument();
        doc.Add(graphstest::histogram({{1, 4}, {2, 9}}).release());
        EXPECT_EQ(doc.DoSave(path.c_str()), 1);
        return path;
    }
};

// The items of the bar `main` shows, but for the toolkit's own Window menu.
std::vector<actionwalk::PlacedItem> barItems(const CMainFrame& main)
{
    const wxMenuBar& bar = *main.GetMenuBar();
    std::vector<actionwalk::PlacedItem> items;
    for (std::size_t i = 0; i < bar.GetMenuCount(); ++i)
        if (bar.GetMenu(i) != main.GetWindowMenu())
            actionwalk::flatten(*bar.GetMenu(i), bar.GetMenuLabel(i).utf8_string(), items);
    return items;
}

} // namespace

TEST_F(GraphFrameActions, MenuBarsAndRightButtonMenusHoldThePlacedActionsInOrder)
{
    // The bar the main window shows while each frame is the active tab.
    start(graphFile("two.gph", {40, 75}));
    CBlotaraGraphMDI* graph = activeFrame();
    ASSERT_NE(graph, nullptr);
    actionwalk::expectMenuIsTable(barItems(*main()), blotara::GraphMenuPlaces());
    const std::unique_ptr<wxMenu> graphMenu = graph->CreateContextMenu();

    open(histogramFile());
    CBlotaraGraphMDI* histogram = activeFrame();
    ASSERT_NE(dynamic_cast<CBlotaraHistogramMDI*>(histogram), nullptr);
    actionwalk::expectMenuIsTable(barItems(*main()), blotara::HistogramMenuPlaces());
    const std::unique_ptr<wxMenu> histogramMenu = histogram->CreateContextMenu();

    std::vector<actionwalk::PlacedItem> context;
    actionwalk::flatten(*graphMenu, "Graph", context);
    actionwalk::flatten(*histogramMenu, "Histogram", context);
    actionwalk::expectMenuIsTable(context, blotara::GraphContextPlaces());
}

TEST_F(GraphFrameActions, EveryGraphFrameKeySendsItsActionAndTheHistogramFrameHasNone)
{
    using blotara::ActionKey;
    start(graphFile("two.gph", {40, 75}));
    CBlotaraGraphMDI* graph = activeFrame();
    ASSERT_NE(graph, nullptr);
    actionwalk::CommandCatcher catcher;
    std::vector<ActionKey> keys;
    for (const blotara::Action& action : blotara::MainFrameActions()) {
        if (action.key.virtualKey == 0 || !(action.keyTables & blotara::kGraphKeys))
            continue;
        keys.push_back(action.key);
        EXPECT_EQ(actionwalk::commandOfKey(graph, catcher, action.key), action.id) << action.id;
    }
    EXPECT_EQ(graph->Accelerators().size(), keys.size());
    // Peak Finder's F10 and Area Review's Shift+F10.
    EXPECT_EQ(keys.size(), 2u);
    // The commands every window shares come from the main window's keys.
    EXPECT_EQ(actionwalk::commandOfKey(graph, catcher, {ActionKey::kCtrl, 'C'}), blotara::action::kEditCopy);

    open(histogramFile());
    CBlotaraGraphMDI* histogram = activeFrame();
    ASSERT_NE(dynamic_cast<CBlotaraHistogramMDI*>(histogram), nullptr);
    EXPECT_TRUE(histogram->Accelerators().empty());
    for (const ActionKey& key : keys)
        EXPECT_EQ(actionwalk::commandOfKey(histogram, catcher, key), 0) << key.virtualKey;
    EXPECT_EQ(actionwalk::commandOfKey(histogram, catcher, {ActionKey::kCtrl, 'C'}),
              blotara::action::kEditCopy);
}

} // namespace graphtest
