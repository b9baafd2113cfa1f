// ProgramWiring.cpp -- the image program's process-wide hooks, installed and removed in one place.
#include <shellwx/ProgramWiring.h>

#include <shellwx/CBlotaraApp.h>
#include <shellwx/CBlotaraImageMDI.h>
#include <shellwx/CBlotaraImageView.h>
#include <shellwx/CImageDocHostWx.h>
#include <shellwx/CMainFrame.h>
#include <shellwx/CZQToolBar.h>
#include <shellwx/ImageFrameHost.h>
#include <shellwx/ZQFileDialog.h>

#include <core/Progress.h>
#include <corewx/WxUiHost.h>
#include <display/DispXContainer.h>
#include <display/DispXMgr.h>
#include <drawobj/MDrawObjectMgr.h>
#include <drawobj/MToolMgr.h>
#include <drawobjwx/CTextInputDlg.h>
#include <graphs/GraphDocHost.h>
#include <graphs/GraphHost.h>
#include <inspector/CInspectorWnd.h>
#include <plotkit/PointDragReport.h>
#include <quant/QuantPreferences.h>
#include <quant/ReportOutput.h>
#include <quant/VolumeReport.h>
#include <quantwx/CAutoTracerDlg.h>
#include <quantwx/CVolumeReportSetupDlg.h>
#include <quantwx/ObjectPaneHost.h>
#include <reports/AreaReportSetup.h>
#include <reports/CVolumeReport.h>
#include <reports/SpreadsheetReport.h>
#include <reportswx/CExcelView.h>
#include <reportswx/CImageSaveDlg.h>
#include <reportswx/ExcelReportTemplate.h>
#include <reportswx/ImagePageHeader.h>
#include <reportswx/VolumeReportPrint.h>
#include <settings/CPreferences.h>
#include <shell/CBlotaraImageDoc.h>
#include <shell/ImageViewText.h>
#include <ui/MDIFrame.h>
#include <ui/Message.h>

#include <string>
#include <utility>

#include <wx/statusbr.h>
#include <wx/string.h>

namespace blotara {

ProgramWiring::ProgramWiring(CMainFrame& frame, CBlotaraApp* app, GraphWindowHooks graphWindows)
{
    if (app != nullptr)
        wireApplication(*app, std::move(graphWindows));
    wireFrame(frame);
    wireReports(frame);
    wireObjectTools(frame);
}

ProgramWiring::~ProgramWiring()
{
    for (auto step = m_undo.rbegin(); step != m_undo.rend(); ++step)
        (*step)();
}

void ProgramWiring::wireApplication(CBlotaraApp& app, GraphWindowHooks graphWindows)
{
    // The graph windows and the image frames and views reach the main window and the Inspector
    // through the application; the image documents reach the save dialog and the open documents.
    GraphHost* graphHostBefore = setGraphHost(&app);
    m_undo.push_back([&app, graphHostBefore] {
        if (graphHost() == &app)
            setGraphHost(graphHostBefore);
    });
    ImageAppHost* imageAppHostBefore = setImageAppHost(&app);
    m_undo.push_back([&app, imageAppHostBefore] {
        if (imageAppHost() == &app)
            setImageAppHost(imageAppHostBefore);
    });
    m_imageDocHost = std::make_unique<CImageDocHostWx>(app);
    ImageDocHost* imageDocHostBefore = CBlotaraImageDoc::SetHost(m_imageDocHost.get());
    m_undo.push_back([this, imageDocHostBefore] {
        if (CBlotaraImageDoc::Host() == m_imageDocHost.get())
            CBlotaraImageDoc::SetHost(imageDocHostBefore);
    });

    if (GraphDocHost* docHost = graphWindows.docHost) {
        GraphDocHost* before = setGraphDocHost(docHost);
        m_undo.push_back([docHost, before] {
            if (&graphDocHost() == docHost)
                setGraphDocHost(before);
        });
    }
    if (graphWindows.frameClass != nullptr) {
        const CRuntimeClass* before = std::exchange(CMainFrame::GraphFrameClass(), graphWindows.frameClass);
        m_undo.push_back([before] { CMainFrame::GraphFrameClass() = before; });
    }
    if (graphWindows.selectionObserver) {
        plotkit::PaneSelectionObserver before =
            plotkit::setPaneSelectionObserver(std::move(graphWindows.selectionObserver));
        m_undo.push_back([before] { plotkit::setPaneSelectionObserver(before); });
    }

    // The open prompt refuses a file that is open already.
    ZQFileDialog::OpenFileCheck checkBefore = ZQFileDialog::setOpenFileCheck(
        [&app](const std::string& path) { return app.FindOpenDocument(path.c_str(), FALSE) != nullptr; });
    m_undo.push_back([checkBefore] { ZQFileDialog::setOpenFileCheck(checkBefore); });
}

void ProgramWiring::wireFrame(CMainFrame& frame)
{
    // The quantitation panes and dialogs read and write the background methods and the volume
    // default template through the frame's preferences.
    auto store = std::make_unique<QuantPreferencesOf<CPreferences>>(*frame.GetPreferences());
    const QuantPreferenceStore* installed = store.get();
    setQuantPreferences(std::move(store));
    m_undo.push_back([installed] {
        if (&quantPreferences() == installed)
            setQuantPreferences(nullptr);
    });

    m_statusSink = std::make_unique<WxStatusBarSink>(frame.GetStatusBar());
    // Where a baseline node is dragged shows in the message pane while an image is the active
    // document.
    plotkit::PointDragReporter reporterBefore =
        plotkit::setPointDragReporter([&frame](const std::string& text) {
            CMDIChildWnd* child = frame.MDIGetActive();
            wxStatusBar* bar = frame.GetStatusBar();
            if (child == nullptr || bar == nullptr || bar->GetFieldsCount() < 1 ||
                dynamic_cast<CBlotaraImageDoc*>(child->GetActiveDocument()) == nullptr)
                return;
            bar->SetStatusText(wxString::FromUTF8(text), 0);
        });
    m_undo.push_back([reporterBefore] { plotkit::setPointDragReporter(reporterBefore); });
    DispXMgr::SetMainToolBar(frame.Bar(CMainFrame::ID_TOGGLE_IMAGE_BAR));
    DispXMgr::SetMainStatusBar(frame.GetStatusBar());
    CORE_SetStatusBar(m_statusSink.get());
    m_undo.push_back([] {
        CORE_SetStatusBar(nullptr);
        DispXMgr::SetMainStatusBar(nullptr);
        DispXMgr::SetMainToolBar(nullptr);
    });

    // A printed image carries the volume report's header.
    PrintHeaderDrawer drawerBefore = DispXContainer::SetPrintHeaderDrawer(reports::drawImagePageHeader);
    m_undo.push_back([drawerBefore] { DispXContainer::SetPrintHeaderDrawer(drawerBefore); });

    // The frame owns the one Auto Tracer dialog; a new one starts from the preferences.
    CAutoTracerDlg::install(&frame, [&frame](CAutoTracerDlg& dialog) {
        if (frame.GetPreferences())
            frame.GetPreferences()->ExchangeMagicWand(dialog, 0);
    });
    m_undo.push_back([&frame] { CAutoTracerDlg::uninstall(&frame); });
}

void ProgramWiring::wireReports(CMainFrame& frame)
{
    // The printed volume report: the printer chosen first, then the image page and the results of
    // the image the reported manager belongs to.
    setVolumeReportPrinter([&frame](VBlobList& results, MDrawObjectMgr& manager) {
        frame.SetReportedManager(&manager);
        const bool printed = reports::printVolumeReport(results);
        frame.SetReportedManager(nullptr);
        return printed;
    });
    reports::setVolumeReportSource([&frame] { return frame.VolumeReportSourceOf(frame.ReportedManager()); });
    setReportFontSource([&frame] {
        CLogFont font;
        if (frame.GetPreferences())
            frame.GetPreferences()->LoadReportFont(font);
        return font;
    });
    // Display shows the results as a spreadsheet report in the frame's tabs; a report window
    // taking the focus puts the Inspector out of its way.
    reports::setReportDocuments(frame.ReportDocuments());
    setVolumeReportDisplay([](VBlobList& results) { CVolumeReport(&results).Export(); });
    reports::setInspectorHider([&frame] {
        if (frame.FrameInspector() != nullptr)
            frame.FrameInspector()->Hide();
    });
    CVolumeReportSetupDlg::setHost(frame.VolumeSetupHost());
    m_undo.push_back([] {
        CVolumeReportSetupDlg::setHost(nullptr);
        setVolumeReportPrinter({});
        reports::setVolumeReportSource({});
        setReportFontSource({});
        setVolumeReportDisplay({});
        reports::setInspectorHider({});
        reports::setReportDocuments(nullptr);
    });

    reports::AreaReportSetupHost* areaRecords = frame.AreaSetupHost();
    reports::setAreaReportSetupHost(areaRecords);
    m_undo.push_back([areaRecords] {
        if (reports::areaReportSetupHost() == areaRecords)
            reports::setAreaReportSetupHost(nullptr);
    });

    // The save-a-copy choice that precedes an image copy's save dialog is the main window's.
    CImageSaveDlg::setChoiceReceiver([&frame](int mode) { frame.SetImageSaveChoice(mode); });
    m_undo.push_back([] { CImageSaveDlg::setChoiceReceiver({}); });
}

void ProgramWiring::wireObjectTools(CMainFrame& frame)
{
    // The object panes work on the manager of the active frame's image view, and a pane closed
    // no longer shows for that view.
    const auto activeView = [&frame]() -> CBlotaraImageView* {
        CMDIChildWnd* child = frame.MDIGetActive();
        return child ? dynamic_cast<CBlotaraImageView*>(child->GetActiveView()) : nullptr;
    };
    quantwx::setObjectPaneHost({[activeView]() -> MDrawObjectMgr* {
                                    CBlotaraImageView* view = activeView();
                                    return view ? view->GetActiveObjectManager() : nullptr;
                                },
                                [activeView] {
                                    if (CBlotaraImageView* view = activeView())
                                        view->m_bInspectorLinked = 0;
                                },
                                [&frame] { return frame.GetPreferences(); }});
    m_undo.push_back([] { quantwx::setObjectPaneHost({}); });

    // The select tool's double click works on the active image frame: its manager (none while the
    // channels show as one overlay), its commands sent at once, and the text dialog over its view.
    const auto activeFrame = [&frame]() -> CBlotaraImageMDI* {
        auto* image = dynamic_cast<CBlotaraImageMDI*>(frame.MDIGetActive());
        return image && image->m_nArrangement != kArrangementOverlay ? image : nullptr;
    };
    MToolMgr::setFrameHooks({[activeFrame]() -> MDrawObjectMgr* {
                                 CBlotaraImageMDI* image = activeFrame();
                                 CBlotaraImageView* view = image ? image->ActiveImageView() : nullptr;
                                 return view ? view->GetActiveObjectManager() : nullptr;
                             },
                             [activeFrame](unsigned command) {
                                 if (CBlotaraImageMDI* image = activeFrame())
                                     ui::sendCommand(image, static_cast<int>(command));
                             },
                             [activeFrame](MText& text, const MToolMgr::TextRequest& request) {
                                 CBlotaraImageMDI* image = activeFrame();
                                 wxWindow* parent = image ? image->ActiveImageView() : nullptr;
                                 return CTextInputDlg::runFor(text, request, parent);
                             }});
    m_undo.push_back([] { MToolMgr::setFrameHooks({}); });
}

} // namespace blotara
