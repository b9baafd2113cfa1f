// shellwx/InspImageHistory.h -- the "History" pane: the change history of the active image, the
// latest record on top.
#pragma once

#include <inspector/InspectorPane.h>

class CBlotaraImageDoc;
class wxListCtrl;

class InspImageHistory : public InspectorPane {
    DECLARE_DYNCREATE(InspImageHistory)
public:
    static constexpr int kTemplateId = 9603;
    static constexpr int IDC_IMAGE_NAME = 1000;
    static constexpr int IDC_HISTORY_LIST = 1095;
    static const ui::DialogTemplate& Template();

    InspImageHistory();

    /// Puts the list in place of its placeholder with its five columns, then refreshes.
    void OnInitialUpdate() override;
    /// Shows the active image's path and history; nothing while hidden or with a hint object, and
    /// nothing changes when the active view shows no image document.
    void OnUpdate(ui::DocumentView* sender, LPARAM hint, CObject* hintObject) override;

    wxListCtrl* List() const { return m_list; }
    /// The document shown last (not a view of it).
    CBlotaraImageDoc* ShownDocument() const { return m_shown; }

private:
    wxListCtrl* m_list = nullptr;
    CBlotaraImageDoc* m_shown = nullptr;
};
