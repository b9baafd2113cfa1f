// GraphWindowFixture.h -- the program as far as the graph windows need it: the application with
// its main frame and Inspector, the graph windows registered, stand-in graph panes in the
// Inspector's table, and graph files of line profiles; for the panes that report areas, the
// spreadsheet reports' template as well.
#pragma once

#include <graphs/CBlotaraGraphDoc.h>
#include <graphswx/CBlotaraGraphMDI.h>
#include <graphswx/CBlotaraGraphView.h>
#include <graphswx/GraphPanes.h>
#include <program/GraphWindows.h>

#include <inspector/CInspectorWnd.h>
#include <inspector/InspectorPane.h>
#include <plotkit/DataVect.h>
#include <plotkit/ImageLineData.h>
#include <reportswx/ExcelReportTemplate.h>
#include <reports/WorkbookOpener.h>
#include <shellwx/CBlotaraApp.h>
#include <shellwx/CMainFrame.h>
#include <ui/DialogTemplate.h>
#include <ui/GuiTest.h>

#include <testkit/TempRoot.h>

#include <wx/aui/tabmdi.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <vector>

namespace graphtest {

inline ui::DialogTemplate paneForm(int id, const char* label)
{
    return {id,
            "",
            150,
            60,
            {{ui::ControlKind::Static, IDC_STATIC, label, 7, 7, 130, 10},
             {ui::ControlKind::Edit, 1001, "", 7, 22, 130, 14}}};
}

/// A graph pane that records the graphs chosen for it.
class FollowingPane : public InspectorPane, public blotara::GraphSelectionFollower {
public:
    explicit FollowingPane(const ui::DialogTemplate& tpl) : InspectorPane(tpl) { }
    void OnUpdate(ui::DocumentView*, LPARAM, CObject*) override { }
    void GraphChosen(int paneIndex) override { chosen.push_back(paneIndex); }
    std::vector<int> chosen;
};

class InfoPane : public FollowingPane {
    DECLARE_DYNCREATE(InfoPane)
public:
    InfoPane();
};
class ReviewPane : public FollowingPane {
    DECLARE_DYNCREATE(ReviewPane)
public:
    ReviewPane();
};
class LinePane : public FollowingPane {
    DECLARE_DYNCREATE(LinePane)
public:
    LinePane();
};
class SlopePane : public FollowingPane {
    DECLARE_DYNCREATE(SlopePane)
public:
    SlopePane();
};

/// A line profile of `n` samples with a Gaussian band at each of `centres`.
inline CImageLineData* profile(const char* name, std::initializer_list<double> centres, int n = 120)
{
    const CPoint vertices[2] = {CPoint(10, 0), CPoint(10, n - 1)};
    const std::vector<CPoint> pixels = CImageLineData::GetPolylinePixels(vertices);
    auto* values = new double[pixels.size()];
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        values[i] = 20;
        for (double centre : centres)
            values[i] += 900 * std::exp(-std::pow((static_cast<double>(i) - centre) / 6.0, 2));
    }
    ImgInfo info;
    info.xResolution = {300, 1};
    info.yResolution = {300, 1};
    info.resolutionUnit = 2;
    return new CImageLineData(static_cast<int>(pixels.size()), values, 2, vertices, 3, name, info,
                              pixels.data());
}

/// A line profile of `n` samples with one Gaussian band at `centre`.
inline CImageLineData* profile(const char* name, double centre, int n = 120)
{
    return profile(name, {centre}, n);
}

class GraphWindowTest : public ui::testing::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        blotara::GraphPaneClasses& panes = blotara::graphPaneClasses();
        panes.graphInfo = RUNTIME_CLASS(InfoPane);
        panes.areaReview = RUNTIME_CLASS(ReviewPane);
        panes.lineAttribute = RUNTIME_CLASS(LinePane);
        panes.slopeInteg = RUNTIME_CLASS(SlopePane);
        CBlotaraGraphView::m_pCurrentPaneClass = nullptr;
    }
    void TearDown() override
    {
        // The document frames go while the main frame and the application still stand, as the
        // main frame's own close does it; then the main frame while its application stands.
        if (app && main()) {
            app->CloseAllDocuments(TRUE);
            pump();
            main()->Destroy();
            pump();
        }
        graphWindows.reset();
        app.reset();
        GuiTest::TearDown();
        blotara::graphPaneClasses() = {};
    }

    /// A graph file of line profiles, one per band centre; integrated ones have peaks.
    std::string graphFile(const char* name, std::vector<double> centres, bool integrate = false)
    {
        const std::string path = (root / name).string();
        CBlotaraGraphDoc doc;
        doc.OnNewDocument();
        int lane = 1;
        for (double centre : centres) {
            CImageLineData* line = profile(("lane " + std::to_string(lane++)).c_str(), centre);
            if (integrate) {
                CSlopeInteg params = line->GetSlopeInteg();
                line->bIntegrate(params);
            }
            doc.Add(line);
        }
        EXPECT_EQ(doc.DoSave(path.c_str()), 1);
        return path;
    }

    /// The program started on `path`, with the stand-in panes in its Inspector.
    void start(const std::string& path)
    {
        app = std::make_unique<CBlotaraApp>();
        graphWindows = blotara::registerGraphWindows(*app);
        ASSERT_TRUE(app->InitInstance(""));
        app->DestroySplash();
        CInspectorWnd* inspector = app->m_pInspector;
        ASSERT_NE(inspector, nullptr);
        const CRuntimeClass* doc = RUNTIME_CLASS(CBlotaraGraphDoc);
        // The table's classes: a test may put a real pane in place of a stand-in. A real pane
        // already has its row in the main window's pane table.
        const blotara::GraphPaneClasses& panes = blotara::graphPaneClasses();
        const auto add = [&](const CRuntimeClass* paneClass, const char* title, UINT templateId) {
            for (int i = 0; i < inspector->paneCount(); ++i)
                if (inspector->paneInfo(i)->m_pPaneClass == paneClass)
                    return;
            inspector->AddPane(new InspectorPaneInfo(doc, paneClass, title, templateId));
        };
        add(panes.graphInfo, "Graph Info", 1002);
        add(panes.areaReview, "Area Review", 1001);
        add(panes.lineAttribute, "Line Attributes", 1004);
        add(panes.slopeInteg, "Slope Integration", 1000);
        main()->SetSize(1200, 760);
        pump();
        if (!path.empty())
            open(path);
    }
    void open(const std::string& path)
    {
        app->OpenDocumentFile(path.c_str());
        pump();
    }

    CMainFrame* main() const { return app->GetMainFrame(); }
    CInspectorWnd* inspector() const { return app->m_pInspector; }
    CBlotaraGraphMDI* activeFrame() const { return dynamic_cast<CBlotaraGraphMDI*>(main()->MDIGetActive()); }
    CBlotaraGraphView* activeView() const
    {
        CBlotaraGraphMDI* frame = activeFrame();
        return frame ? dynamic_cast<CBlotaraGraphView*>(frame->GetActiveView()) : nullptr;
    }
    int frameCount() const { return static_cast<int>(main()->GetClientWindow()->GetPageCount()); }

    testkit::TempRoot root;
    std::unique_ptr<CBlotaraApp> app;
    std::unique_ptr<blotara::GraphDocHostWx> graphWindows;
};

/// Graph windows whose panes report areas: the reports' temporary files under the test's folder,
/// the spreadsheet program answered at once, and the reports' own template.
class AreaReportingTest : public GraphWindowTest {
protected:
    void SetUp() override
    {
        GraphWindowTest::SetUp();
        std::filesystem::create_directories(root / "tmp");
        ::setenv("TMPDIR", (root / "tmp").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
        m_oldOpener = reports::setWorkbookOpener([](const std::filesystem::path&) { return true; });
    }
    void TearDown() override
    {
        GraphWindowTest::TearDown();
        reports::setReportDocuments(nullptr);
        documents.reset();
        reports::setWorkbookOpener(m_oldOpener);
        ::unsetenv("XDG_CACHE_HOME");
        ::unsetenv("TMPDIR");
    }

    /// The program started on the graph file `path`: its document, and the reports' template.
    void startReporting(const std::string& path)
    {
        start(path);
        ASSERT_NE(activeView(), nullptr);
        graphDoc = dynamic_cast<C2DDataVect*>(activeView()->GetDocument());
        documents = std::make_unique<reports::ExcelReportTemplate>(main());
        reports::setReportDocuments(documents.get());
    }

    std::unique_ptr<reports::ExcelReportTemplate> documents;
    C2DDataVect* graphDoc = nullptr;

private:
    reports::WorkbookOpener m_oldOpener;
};

} // namespace graphtest
