// CImagePropertiesWnd.h -- the Image Properties window: three image information panes under a
// tab strip, shown for the document last prepared.
#pragma once

#include <inspector/InspectorFrame.h>

class wxNotebook;
class wxBookCtrlEvent;

class CImagePropertiesWnd : public InspectorFrame {
    DECLARE_DYNCREATE(CImagePropertiesWnd)
public:
    /// The tab strip's control id.
    static constexpr int kTabCtrlId = 1000;
    /// The band the tabs keep above the pane, in pixels.
    static constexpr int kTabBand = 25;

    CImagePropertiesWnd();
    ~CImagePropertiesWnd() override;

    /// The window, then its hidden tab strip with the tabs "File Info", "Scan Info" and "History".
    BOOL Create(const CRect& rect, const char* title = nullptr) override;
    /// As the Inspector's, for a visible window only; it selects the tab of `paneClass` and
    /// remembers `doc` for the tabs.
    void PreparePane(CDocument* doc, const CRuntimeClass* paneClass) override;
    /// As the Inspector's, without making the pane the active view; the tab strip shows too.
    void ShowPane(CDocument* doc, const CRuntimeClass* paneClass) override;
    void RemoveDocument(CDocument* doc, BOOL destroy) override;
    void SizeToPane(CView* pane) override;

    /// A tab was chosen: the entry of that index is prepared and shown for the remembered document,
    /// whose views are then updated with hint 0. Nothing happens without a document.
    void OnSelChangeTab(int index);

    wxNotebook* m_pTabCtrl = nullptr;
    CDocument* m_pPreparedDoc = nullptr;

protected:
    void OnClose(wxCloseEvent& event);

private:
    void onPageChanged(wxBookCtrlEvent& event);
};
