// CatalogViews.h -- the pieces of a catalog window: the list view of a catalog box, the button bar
// and the interface the editing view mixes in.
#pragma once

#include <map>
#include <string>

#include <ledgrid/ItemListBaseBox.h>
#include <ledgrid/LedgridWx.h>
#include <ui/View.h>

class CItemListBaseView;
class CButtonViewBase;

/// What the editing view beside a catalog list mixes in, so list view, button bar and frame reach
/// one another.
class CUserViewInterface {
public:
    CUserViewInterface() = default;
    CUserViewInterface(const CUserViewInterface&) = default;
    CUserViewInterface& operator=(const CUserViewInterface&) = default;
    virtual ~CUserViewInterface() = default;
    /// Told whether the catalog box still holds records that are not committed.
    virtual void SetModified(int) { }
    virtual void OnNotify(int) { }

    void SetItemListView(CItemListBaseView* v) { m_pItemListView = v; }
    CItemListBaseView* GetItemListView() const { return m_pItemListView; }
    void SetButtonView(CButtonViewBase* v) { m_pButtonView = v; }
    CButtonViewBase* GetButtonView() const { return m_pButtonView; }
    void SetFrameWnd(wxWindow* w) { m_pFrame = w; }
    wxWindow* GetFrameWnd() const { return m_pFrame; }
    void Notify(int n) { OnNotify(n); }

private:
    CItemListBaseView* m_pItemListView = nullptr;
    CButtonViewBase* m_pButtonView = nullptr;
    wxWindow* m_pFrame = nullptr;
};

/// The button bar: New, Edit, Save, Cancel, Duplicate and Delete spread evenly across its width.
class CButtonViewBase : public CFormView {
    DECLARE_DYNCREATE(CButtonViewBase)
public:
    enum CToolTipItem { TT_NEW, TT_EDIT, TT_SAVE, TT_CANCEL, TT_DUPLICATE, TT_DELETE };
    CButtonViewBase();
    /// Stops list views made later from taking the bar as theirs.
    ~CButtonViewBase() override;
    /// A visible child of `parent` in `rect`, with a border.
    BOOL Create(const RECT& rect, wxWindow* parent);
    /// The height the bar needs: the New button's bottom plus its top.
    int GetHeight();
    /// Spreads the buttons evenly across the bar (the Edit button hidden when switched off).
    bool Layout() override;
    void SetCopyButtonTitle(const char* title);
    /// The first button in layout order whose caption equals `caption` ignoring case.
    wxWindow* GetButton(const char* caption);
    void SetToolTipText(CToolTipItem item, const char* text);
    /// Shows or withholds the buttons' tips; their texts are kept for when they show again.
    /// Returns whether they showed before.
    BOOL EnableToolTips(BOOL enable);
    void SetHasEditButton(BOOL b) { m_bHasEditButton = b; }
    CUserViewInterface* GetUserView() const { return m_pUserView; }
    void SetUserView(CUserViewInterface* v) { m_pUserView = v; }
    CItemListBaseView* GetItemListView() const { return m_pItemListView; }
    void SetItemListView(CItemListBaseView* v) { m_pItemListView = v; }
    /// The bar as the catalog box's button parent.
    CLedgridWnd* GetLedgridWnd() { return &m_wnd; }

private:
    CUserViewInterface* m_pUserView = nullptr;
    CItemListBaseView* m_pItemListView = nullptr;
    BOOL m_bHasEditButton = TRUE;
    BOOL m_bToolTips = TRUE;
    std::map<UINT, std::string> m_tips;
    CLedgridDlgWnd m_wnd;
};

/// The list view of a catalog box on the left of a catalog window: the box's list and a title,
/// its width kept in an INI file, and the selection cleared by a click on the empty background.
class CItemListBaseView : public CFormView {
    DECLARE_DYNCREATE(CItemListBaseView)
public:
    enum CToolTipItem { TT_LIST, TT_SEARCH, TT_2, TT_3, TT_4 };
    /// The bar every list view made from now on works with (the frame that owns it sets it).
    static void SetButtonView(CButtonViewBase* pView) { ms_pButtonView = pView; }
    /// Forgets `pView` when it is that bar (the bar going away).
    static void ReleaseButtonView(const CButtonViewBase* pView)
    {
        if (ms_pButtonView == pView)
            ms_pButtonView = nullptr;
    }

    virtual std::string GetIniFilePath() { return ".\\Preferences.ini"; }
    virtual CItemListBaseBox* GetItemListBaseBox() { return nullptr; }
    virtual void OnButtonSearch() { }

    CButtonViewBase* GetButtonView() const { return m_pButtonView; }
    CUserViewInterface* GetUserView() const { return m_pUserView; }
    void SetUserView(CUserViewInterface* v) { m_pUserView = v; }
    void SetIniFileKeyName(const char* key) { m_strKey = key ? key : ""; }
    void GetIniFileAttributes(std::string& file, std::string& section, std::string& key);
    void EnableSearchButton(BOOL enable);
    /// Shows or withholds the list's and its buttons' tips; their texts are kept for when they
    /// show again. Returns whether they showed before.
    BOOL EnableToolTips(BOOL enable);
    void OnInitialUpdate() override;
    /// Tells the user view whether records are left uncommitted and writes the pane width; a
    /// derived view calls it first in its destructor, while its box still exists.
    void OnDestroy();
    /// The view as the catalog box's parent window.
    CLedgridWnd* GetLedgridWnd() { return &m_wnd; }
    ~CItemListBaseView() override;

protected:
    CItemListBaseView();
    void SetTitle(const char* title);
    void SetToolTipText(CToolTipItem item, const char* text);
    void SetSearchButtonVisible() { m_bSearchShown = TRUE; }
    void CalcSizes();
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    class Wnd : public CLedgridDlgWnd {
    public:
        explicit Wnd(CItemListBaseView* v) : CLedgridDlgWnd(v), m_view(v) { }
        BOOL IsItemListView() const override { return TRUE; }
        void EnableSearchButton(BOOL e) override { m_view->EnableSearchButton(e); }
        CUserViewInterface* GetUserView() override { return m_view->GetUserView(); }
        wxWindow* GetBarButton(const char* caption) override;

    private:
        CItemListBaseView* m_view;
    };
    void writePaneWidth();

    static CButtonViewBase* ms_pButtonView;
    CUserViewInterface* m_pUserView = nullptr;
    CButtonViewBase* m_pButtonView;
    BOOL m_bInitialUpdate = FALSE;
    BOOL m_bFirstSizing = TRUE;
    BOOL m_bSearchShown = FALSE;
    BOOL m_bWritten = FALSE;
    BOOL m_bToolTips = TRUE;
    std::string m_strKey;
    std::map<UINT, std::string> m_tips;
    Wnd m_wnd;
};
