// InspImageHistory.cpp -- the History pane over the image's change history file.
#include "shellwx/InspImageHistory.h"

#include <imag/ImgInfo.h>
#include <shell/CBlotaraImageDoc.h>
#include <shell/CImageHistory.h>
#include <ui/DialogTemplate.h>
#include <ui/WaitCursor.h>

#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <utility>

// Shows the active image's file name and the change records CImageHistory loads for that file. The
// template only reserves a place for the list; OnInitialUpdate puts a report list there once, and
// OnUpdate refills it, doing nothing until it exists. Both size the columns with fitColumns, which
// takes the least widths from the same table that gives the headings.
IMPLEMENT_DYNCREATE(InspImageHistory, InspectorPane)

namespace {

// The order is fixed by the column numbers 0 to 4 used in OnUpdate. fitColumns indexes this table
// by column, so the list must not have more columns than there are entries here.
constexpr std::pair<const char*, int> kColumns[] = {
    {"FileName", 110}, {"Operation", 60}, {"Parameter", 60}, {"Date", 65}, {"Time", 40}};

// The columns' widths are their least: a heading or a text wider than that in the system's font
// widens its column, so nothing is cut; the list scrolls sideways instead.
void fitColumns(wxListCtrl& list)
{
    for (int c = 0; c < list.GetColumnCount(); ++c) {
        int width = kColumns[c].second;
        for (int how : {wxLIST_AUTOSIZE_USEHEADER, wxLIST_AUTOSIZE}) {
            // Without rows there is no text to measure, so the heading and the least width decide.
            if (how == wxLIST_AUTOSIZE && list.GetItemCount() == 0)
                continue;
            // The list does the measuring: the column is resized and its width read back. If
            // "Operation", least 60, measures 72 for its heading and 55 for its texts, it ends at
            // 72.
            list.SetColumnWidth(c, how);
            width = std::max(width, list.GetColumnWidth(c));
        }
        list.SetColumnWidth(c, width);
    }
}

} // namespace

const ui::DialogTemplate& InspImageHistory::Template()
{
    static const ui::DialogTemplate tpl{
        kTemplateId,
        "",
        239,
        171,
        {{ui::ControlKind::Static, IDC_STATIC, "Ima&ge Name:", 11, 12, 47, 11},
         {ui::ControlKind::Edit, IDC_IMAGE_NAME, "", 85, 11, 150, 12, true},
         // Users and their guides know the label as written: keep "Perfomed".
         {ui::ControlKind::Static, IDC_STATIC, "&Sequence of Operations Perfomed on the Original Image", 11,
          30, 184, 11},
         {ui::ControlKind::Placeholder, IDC_HISTORY_LIST, "", 11, 41, 224, 122}}};
    return tpl;
}

InspImageHistory::InspImageHistory() : InspectorPane(Template()) { }

void InspImageHistory::OnInitialUpdate()
{
    // Guards against a second list and a second set of columns when the pane is initialised again.
    if (!m_list) {
        if (auto* edit = dynamic_cast<wxTextCtrl*>(GetDlgItem(IDC_IMAGE_NAME)))
            edit->SetEditable(false);
        wxWindow* placeholder = GetDlgItem(IDC_HISTORY_LIST);
        m_list = static_cast<wxListCtrl*>(
            ui::replacePlaceholder(placeholder, [this](const wxPoint& at, const wxSize& size) {
                return new wxListCtrl(this, ui::wxIdOf(IDC_HISTORY_LIST), at, size,
                                      wxLC_REPORT | wxBORDER_SIMPLE);
            }));
        if (m_list) {
            long i = 0;
            for (const auto& [heading, width] : kColumns)
                m_list->InsertColumn(i++, heading, wxLIST_FORMAT_LEFT, width);
            fitColumns(*m_list);
        }
    }
    // OnUpdate returns early while m_list is null, so the list is made before the base class takes
    // its turn.
    InspectorPane::OnInitialUpdate();
}

void InspImageHistory::OnUpdate(ui::DocumentView*, LPARAM, CObject* hintObject)
{
    if (!IsShown() || hintObject || !m_list)
        return;
    ui::CWaitCursor wait;
    ImageDocHost* host = CBlotaraImageDoc::Host();
    CBlotaraImageDoc* doc = host ? host->ActiveImageDocument() : nullptr;
    // Without an active document the previous name and rows stay on display.
    if (!doc)
        return;
    m_shown = doc;
    ImgInfo info;
    doc->getImgInfo(info);
    const std::string path(info.fileName);
    // ChangeValue, unlike SetValue, sends no text event.
    if (auto* edit = dynamic_cast<wxTextCtrl*>(GetDlgItem(IDC_IMAGE_NAME)))
        edit->ChangeValue(wxString::FromUTF8(path));
    // Cleared before loading, so a history that fails to load leaves an empty list rather than
    // another image's rows.
    m_list->DeleteAllItems();
    CImageHistory history;
    if (history.Load(path)) {
        // Each record goes on top, so the latest change is the first row.
        for (int i = 0; i < history.GetSize(); ++i) {
            const long row = m_list->InsertItem(0, wxString::FromUTF8(history.GetFileName(i)));
            m_list->SetItem(row, 1, wxString::FromUTF8(history.GetOperation(i)));
            m_list->SetItem(row, 2, wxString::FromUTF8(history.GetParameter(i)));
            m_list->SetItem(row, 3, wxString::FromUTF8(history.GetDate(i)));
            m_list->SetItem(row, 4, wxString::FromUTF8(history.GetTime(i)));
        }
    }
    // Measured again because the new rows may hold wider texts than the last ones, or narrower.
    fitColumns(*m_list);
}
