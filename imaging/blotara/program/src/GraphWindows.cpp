// GraphWindows.cpp -- the graph windows' template, file kind and document host.
#include "program/GraphWindows.h"

#include <corewx/ModalDialogs.h>
#include <graphs/CBlotaraGraphDoc.h>
#include <graphs/CBlotaraHistogramDoc.h>
#include <graphswx/CBlotaraGraphMDI.h>
#include <graphswx/CBlotaraGraphView.h>
#include <graphswx/GraphPanes.h>
#include <inspector/CInspectorWnd.h>
#include <shellwx/CBlotaraApp.h>
#include <shellwx/CMainFrame.h>
#include <shell/ZQFileTypes.h>
#include <shellwx/ZQFileDialog.h>
#include <ui/DocTemplate.h>

#include <wx/aui/tabmdi.h>

#include <cstdint>
#include <filesystem>

namespace blotara {

namespace {

// The graph frames of the main window, the active one included.
std::vector<CBlotaraGraphMDI*> graphFrames(CMainFrame& main)
{
    // Pages of other kinds fail the cast and are left out; without a client window the list is
    // empty.
    std::vector<CBlotaraGraphMDI*> frames;
    if (wxAuiMDIClientWindow* client = main.GetClientWindow())
        for (std::size_t i = 0; i < client->GetPageCount(); ++i)
            if (auto* frame = dynamic_cast<CBlotaraGraphMDI*>(client->GetPage(i)))
                frames.push_back(frame);
    return frames;
}

} // namespace

GraphDocHostWx::GraphDocHostWx(CBlotaraApp& app) : m_app(app) { }

bool GraphDocHostWx::inMessageBox() const
{
    return m_app.m_inMessageBox != 0;
}

std::optional<std::string> GraphDocHostWx::askSaveAsPath()
{
    CXFileDlg dialog(0, "gph", nullptr, OFN_HIDEREADONLY, "Graph Files(*.gph)|*.gph|All Files (*.*) | *.* ||",
                     nullptr);
    if (dialog.DoModal() != IDOK)
        return std::nullopt;
    return dialog.GetPathName();
}

std::optional<std::string> GraphDocHostWx::askHistogramSavePath()
{
    ZQFileDialog dialog(FALSE, "gph", "*.gph", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, m_app.GetMainFrame(),
                        0);
    const std::uint32_t masks[] = {ZQFileTypes::kGraph};
    ZQFileDialog::BuildFilter(&dialog, "Graph Files\0", masks);
    if (dialog.DoModal() != IDOK)
        return std::nullopt;
    return dialog.GetPathName();
}

std::string GraphDocHostWx::dialogFolder() const
{
    // With an error code, current_path does not throw: on failure it gives an empty path, and so
    // an empty folder name.
    std::error_code error;
    return std::filesystem::current_path(error).string();
}

std::vector<std::string> GraphDocHostWx::otherOpenGraphPaths() const
{
    std::vector<std::string> paths;
    CMainFrame* main = m_app.GetMainFrame();
    if (main == nullptr)
        return paths;
    // Frames are told apart by pointer, so with three graph windows open and one of them active,
    // two paths come back. When the active window is not a graph window, nothing is left out for
    // it. A frame without a document adds no path.
    CMDIChildWnd* active = main->MDIGetActive();
    for (CBlotaraGraphMDI* frame : graphFrames(*main))
        if (frame != active)
            if (CDocument* doc = frame->GetActiveDocument())
                paths.push_back(doc->GetPathName());
    return paths;
}

void GraphDocHostWx::activateDocumentFrame(CDocument* doc)
{
    if (CMainFrame* main = m_app.GetMainFrame())
        main->ActivateDocumentFrame(doc);
}

void GraphDocHostWx::releasePanes(CDocument* doc)
{
    if (m_app.m_pInspector == nullptr || doc == nullptr)
        return;
    // The pane is hidden before the inspector is told to drop the document it belongs to.
    m_app.m_pInspector->HidePane(doc, 0);
    m_app.m_pInspector->RemoveDocument(doc, 1);
}

void GraphDocHostWx::closeActiveFrame()
{
    if (CMainFrame* main = m_app.GetMainFrame())
        if (CMDIChildWnd* frame = main->MDIGetActive())
            frame->Close();
}

void GraphDocHostWx::closeGoesOn(bool withoutSaving)
{
    CMainFrame* main = m_app.GetMainFrame();
    if (main == nullptr || !withoutSaving)
        return;
    // This mark is set only for a close that goes on without saving. An active view of another
    // kind fails the cast, which stores null, the same value closeAbandoned uses to clear the
    // mark.
    main->SetClosingGraphView(dynamic_cast<CBlotaraGraphView*>(main->ActiveGraphView()));
}

void GraphDocHostWx::closeAbandoned()
{
    // Takes back the state of a close under way. The application's flag is cleared even when there
    // is no main frame; the exit flag and the view marked by closeGoesOn live in the frame and
    // need one.
    m_app.SetClosing(false);
    if (CMainFrame* main = m_app.GetMainFrame()) {
        main->SetExiting(false);
        main->SetClosingGraphView(nullptr);
    }
}

std::string GraphDocHostWx::appName() const
{
    return CBlotaraApp::kCaption;
}

namespace {

// One document kind of graph windows: its template and the files it opens.
template <class Doc>
CMultiDocTemplate* addGraphKind(CBlotaraApp& app, UINT resourceId, const CRuntimeClass* docClass,
                                const CRuntimeClass* frameClass, const CRuntimeClass* viewClass,
                                const char* extension)
{
    auto tpl = std::make_unique<CMultiDocTemplate>(resourceId, docClass, frameClass, viewClass);
    // The plain pointer is taken before the move, because tpl is null afterwards. The application
    // then owns the template, while the file kind and the caller only refer to it.
    CMultiDocTemplate* added = tpl.get();
    app.AddDocTemplate(std::move(tpl));
    CBlotaraApp::FileKind kind;
    kind.extension = extension;
    kind.tpl = added;
    // The lambda captures nothing: the document class is fixed by the template argument, so each
    // kind makes its own. When loading fails, the new document is destroyed on return and the
    // caller gets null.
    kind.open = [](const char* path) -> std::unique_ptr<CDocument> {
        auto doc = std::make_unique<Doc>();
        if (!doc->OnOpenDocument(path))
            return nullptr;
        // Path and title are set only once the file has loaded. For "/data/run1.gph" the path is
        // kept whole and the title becomes "run1.gph".
        doc->SetPathName(path);
        doc->SetTitle(std::filesystem::path(path).filename().string().c_str());
        return doc;
    };
    // Only a graph document is asked about its changes; another kind answers 1, the usual go-ahead
    // of SaveModified.
    kind.saveModified = [](CDocument& doc) -> BOOL {
        auto* graph = dynamic_cast<CBlotaraGraphDoc*>(&doc);
        return graph ? graph->SaveModified() : 1;
    };
    app.AddFileKind(std::move(kind));
    return added;
}

} // namespace

std::unique_ptr<GraphDocHostWx> registerGraphWindows(CBlotaraApp& app)
{
    app.m_pGraphTemplate = addGraphKind<CBlotaraGraphDoc>(app, 1147, RUNTIME_CLASS(CBlotaraGraphDoc),
                                                          RUNTIME_CLASS(CBlotaraGraphMDI),
                                                          RUNTIME_CLASS(CBlotaraGraphView), ".gph");
    app.m_pHistogramTemplate = addGraphKind<CBlotaraHistogramDoc>(
        app, 1148, RUNTIME_CLASS(CBlotaraHistogramDoc), RUNTIME_CLASS(CBlotaraHistogramMDI),
        RUNTIME_CLASS(CBlotaraHistogramView), ".hst");
    auto host = std::make_unique<GraphDocHostWx>(app);
    // The application gets a plain pointer to the host, and the caller gets the ownership.
    // Returning the unique_ptr does not move the host itself, so the pointer stays good for as
    // long as the caller keeps it.
    app.SetGraphWindows({host.get(), RUNTIME_CLASS(CBlotaraGraphMDI), graphSelectionObserver()});
    return host;
}

} // namespace blotara
